#include "services/charset_decoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace tavrin {

namespace {

constexpr qsizetype charsetSniffLength = 2048;

// Bytes 0x80-0xBF of code page 1251; 0xC0-0xFF are the contiguous А..я block.
constexpr std::array<char16_t, 64> windows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isCharsetCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The first match of: "charset=", an optional '"' or '\'', then a run of [a-z0-9_-] (captured).
// Only ASCII is compared, so lower-casing ASCII letters is all the case folding needed.
QString findCharset(QByteArrayView text) {
    static constexpr QByteArrayView marker("charset=");
    const qsizetype n = text.size();
    for (qsizetype start = 0; start + marker.size() <= n; ++start) {
        qsizetype i = 0;
        while (i < marker.size() && lowerAscii(text[start + i]) == marker[i])
            ++i;
        if (i < marker.size())
            continue;
        qsizetype pos = start + marker.size();
        // With the quote taken, a run must follow; without it the run would have to start at
        // the quote, which is no charset character: either way the quote must be followed by one.
        if (pos < n && (text[pos] == '"' || text[pos] == '\''))
            ++pos;
        const qsizetype runStart = pos;
        while (pos < n && isCharsetCharacter(lowerAscii(text[pos])))
            ++pos;
        if (pos > runStart) {
            QByteArray run = text.sliced(runStart, pos - runStart).toByteArray().toLower();
            return QString::fromLatin1(run);
        }
    }
    return {};
}

// UTF-8 with one U+FFFD for each maximal run of bytes that cannot start or continue a valid
// sequence (the WHATWG decoder's rule, which browsers follow), and a leading byte order mark
// dropped.
QString decodeUtf8Lossy(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);

    QString text;
    text.reserve(bytes.size());
    constexpr char16_t replacement = 0xFFFD;
    char32_t codePoint = 0;
    int needed = 0;
    int seen = 0;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            ++i;
            if (byte < 0x80) {
                text += QChar(char16_t(byte));
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                codePoint = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                lower = byte == 0xE0 ? 0xA0 : 0x80;
                upper = byte == 0xED ? 0x9F : 0xBF;
                needed = 2;
                codePoint = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                lower = byte == 0xF0 ? 0x90 : 0x80;
                upper = byte == 0xF4 ? 0x8F : 0xBF;
                needed = 3;
                codePoint = byte & 0x07;
            } else {
                text += QChar(replacement);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence so far is one error; this byte starts afresh.
            needed = 0;
            seen = 0;
            lower = 0x80;
            upper = 0xBF;
            text += QChar(replacement);
            continue;
        }
        ++i;
        lower = 0x80;
        upper = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
        if (++seen == needed) {
            text += QStringView(QChar::fromUcs4(codePoint));
            needed = 0;
            seen = 0;
        }
    }
    if (needed != 0)
        text += QChar(replacement);
    return text;
}

} // namespace

QString declaredCharset(QByteArrayView contentType, QByteArrayView body) {
    const QString fromHeader = findCharset(contentType);
    if (!fromHeader.isEmpty())
        return fromHeader;
    return findCharset(body.first(std::min(body.size(), charsetSniffLength)));
}

QString decodeResponseBody(QByteArrayView contentType, QByteArrayView body) {
    QString charset = declaredCharset(contentType, body);
    if (charset.isEmpty())
        charset = QStringLiteral("utf-8");
    if (charset.contains(u"1251"))
        return decodeWindows1251(body);
    if (charset.contains(u"utf"))
        return decodeUtf8Lossy(body);
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = strict.decode(body);
    if (!strict.hasError())
        return text;
    return QString::fromLatin1(body.data(), body.size());
}

QString decodeWindows1251(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            *out++ = QChar(char16_t(byte));
        else if (byte >= 0xC0)
            *out++ = QChar(char16_t(byte + 0x350));
        else
            *out++ = QChar(windows1251High[byte - 0x80]);
    }
    return text;
}

} // namespace tavrin
