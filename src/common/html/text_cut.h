#pragma once

// Cutting text to a length counted in UTF-16 code units.

#include <QString>

namespace tavrin::html {

// The first `maxLength` code units of `text` (all of it when shorter). When the cut would fall
// between the two halves of a surrogate pair it is made one unit earlier, so that the result
// never ends in a lone surrogate, which no UTF-8 or JSON encoder can carry.
inline QString cutToLength(const QString &text, qsizetype maxLength) {
    if (maxLength < 0)
        maxLength = 0;
    if (text.size() <= maxLength)
        return text;
    qsizetype cut = maxLength;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace tavrin::html
