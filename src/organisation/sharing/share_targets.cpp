/*
 * Supplies the desktop share targets and the copy and share actions that hand a link on. On the
 * desktop, share falls back to the clipboard copy and returns false, and shareLinkAndTell takes
 * that false as the cue to show the copied message.
 */
#include "organisation/sharing/share_targets.h"

#include "common/qml/snack_bar_controller.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tavrin {

ShareTargets ShareTargets::desktop() {
    ShareTargets targets;
    targets.copy = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(text);
        }
    };
    // The copy function is captured by value, so share stays valid wherever the targets are
    // copied.
    targets.share = [copy = targets.copy](const QString &text, const QString &) {
        copy(text);
        return false;
    };
    return targets;
}

namespace {

// After a copy, or after a share that went to the clipboard.
QString linkCopiedMessage() {
    return QStringLiteral("Ссылка скопирована");
}

} // namespace

// An empty link means there is no link to give, and the function returns before copying or
// telling.
void copyLinkAndTell(const ShareTargets &targets, SnackBarController *snackBars, const QString &link) {
    if (link.isEmpty()) {
        return;
    }
    if (targets.copy) {
        targets.copy(link);
    }
    if (snackBars) {
        snackBars->show(linkCopiedMessage());
    }
}

void shareLinkAndTell(const ShareTargets &targets, SnackBarController *snackBars, const QString &link) {
    if (link.isEmpty() || !targets.share) {
        return;
    }
    // Share returning true means a share sheet took the link, so nothing is said; false means it
    // went to the clipboard.
    if (!targets.share(link, QString()) && snackBars) {
        snackBars->show(linkCopiedMessage());
    }
}

} // namespace tavrin
