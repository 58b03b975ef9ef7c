#pragma once

// Where the sharing screens hand a link: the clipboard, and the system share sheet. The desktop
// has no share sheet; there the text goes to the clipboard too, and the screens say so.

#include <QString>
#include <functional>

namespace tavrin {

struct ShareTargets {
    // Puts the text on the clipboard.
    std::function<void(const QString &text)> copy;
    // Hands the text (with an optional subject) to the share sheet; false when there is none and
    // the text went to the clipboard instead.
    std::function<bool(const QString &text, const QString &subject)> share;

    // The clipboard of the application, and the clipboard in place of a share sheet.
    static ShareTargets desktop();
};

} // namespace tavrin
