#pragma once

// Where the sharing screens hand a link: the clipboard, and the system share sheet. The desktop
// has no share sheet; there the text goes to the clipboard too, and the screens say so.

#include <QString>
#include <functional>

namespace tavrin {

class SnackBarController;

struct ShareTargets {
    // Puts the text on the clipboard.
    std::function<void(const QString &text)> copy;
    // Hands the text (with an optional subject) to the share sheet; false when there is none and
    // the text went to the clipboard instead.
    std::function<bool(const QString &text, const QString &subject)> share;

    // The clipboard of the application, and the clipboard in place of a share sheet.
    static ShareTargets desktop();
};

// The copy and share buttons beside a link that a sharing screen shows. Each hands the link on
// and says "Ссылка скопирована" once it is on the clipboard (a share does, where there is no share
// sheet); without a link (none made yet, or the public link off) neither does anything. A null
// snack bar controller only silences the message.
void copyLinkAndTell(const ShareTargets &targets, SnackBarController *snackBars, const QString &link);
void shareLinkAndTell(const ShareTargets &targets, SnackBarController *snackBars, const QString &link);

} // namespace tavrin
