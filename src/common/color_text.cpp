#include "color_text.h"

#include <limits>

namespace tavrin {

namespace {

bool allDigits(QStringView text, int base) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool decimal = u >= u'0' && u <= u'9';
        const bool hex = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!decimal && !(base == 16 && hex)) {
            return false;
        }
    }
    return !text.isEmpty();
}

// The integer forms the stored text may take, as two's complement 64 bits: optional sign, then
// "0x" and hex digits or plain decimal digits. A leading zero does not mean octal.
quint64 parseInteger(const QString &original, QStringView text) {
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    const bool hex = text.startsWith(u"0x") || text.startsWith(u"0X");
    const int base = hex ? 16 : 10;
    if (hex) {
        text = text.sliced(2);
    }
    if (!allDigits(text, base)) {
        throw FormatError("Invalid colour text: \"" + original.toStdString() + "\"");
    }
    bool ok = false;
    quint64 magnitude = 0;
    if (hex) {
        magnitude = text.toULongLong(&ok, 16);
    } else {
        // Decimal is bounded like a signed 64-bit integer, the unsigned range is hex-only.
        magnitude = text.toULongLong(&ok, 10);
        ok = ok && magnitude <= static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    }
    if (!ok) {
        throw FormatError("Colour text out of range: \"" + original.toStdString() + "\"");
    }
    // Unsigned negation is the two's complement form; only the low bits are used anyway.
    return negative ? (~magnitude + 1) : magnitude;
}

} // namespace

QColor parseColorText(const QString &text) {
    QString expanded = text;
    const qsizetype hash = expanded.indexOf(u'#');
    if (hash >= 0) {
        expanded.replace(hash, 1, QStringLiteral("0xFF"));
    }
    const quint64 value = parseInteger(text, QStringView(expanded).trimmed());
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFu));
}

qint32 tagNameHash(const QString &name) {
    // Unsigned arithmetic wraps by definition; the conversion back to signed is modular (C++20).
    quint32 h = 0;
    for (const QChar c : name) {
        h = 31u * h + c.unicode();
    }
    return static_cast<qint32>(h);
}

QColor tagColorFor(const QString &name) {
    const int hue = ((tagNameHash(name) % 360) + 360) % 360;
    return QColor::fromHslF(hue / 360.0f, 0.6f, 0.5f, 1.0f);
}

} // namespace tavrin
