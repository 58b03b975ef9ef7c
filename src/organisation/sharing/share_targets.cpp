#include "organisation/sharing/share_targets.h"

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
    targets.share = [copy = targets.copy](const QString &text, const QString &) {
        copy(text);
        return false;
    };
    return targets;
}

} // namespace tavrin
