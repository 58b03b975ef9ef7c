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
    if (charset.contains(u"utf")) {
        QStringDecoder lossy(QStringDecoder::Utf8);
        return lossy.decode(body);
    }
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
