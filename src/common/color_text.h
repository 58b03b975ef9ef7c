#pragma once

// Colours kept as text (collection colours) and the display colour of a tag.

#include <QColor>
#include <QString>
#include <stdexcept>

namespace tavrin {

// A text that is not a colour the system stored.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored form is "#" and six hex digits ("#6366f1" is opaque #6366F1). The first "#" stands
// for "0xFF", so the stored form is opaque; the text is then read as an integer (optional sign,
// "0x" for hexadecimal, otherwise decimal; surrounding white space is ignored) and its lowest
// 32 bits are alpha, red, green and blue from the top. Throws FormatError when the text is not
// such an integer (empty, stray characters, more than 64 bits).
QColor parseColorText(const QString &text);

// A stable colour per tag name: hue from a hash of the name (0..359), saturation 0.6, lightness
// 0.5, opaque. The hash is the 31 * h + c sum over the UTF-16 code units in 32-bit signed
// arithmetic (the hash of Java strings): fixed across runs and machines, unlike Qt's seeded
// qHash, so a tag keeps its colour everywhere. Case matters: "Qt" and "qt" differ.
QColor tagColorFor(const QString &name);

// The hash behind tagColorFor().
qint32 tagNameHash(const QString &name);

} // namespace tavrin
