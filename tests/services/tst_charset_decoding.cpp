/*
 * Checks three charset helpers with data-driven Qt tests: mapping single windows-1251 bytes,
 * finding a declared charset in a Content-Type header or near the start of an HTML body, and
 * decoding a whole body with the decoder that declaration picks. Each test slot has a matching
 * _data slot, and QTest runs the test once per row, fetching columns by name. The column names and
 * types in each _data slot must therefore match the QFETCH calls. The rows probe edge bytes,
 * header precedence, the 2048-byte scan limit and how malformed UTF-8 turns into U+FFFD.
 */
#include "services/charset_decoding.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::declaredCharset;
using tavrin::decodeResponseBody;
using tavrin::decodeWindows1251;

namespace {

// "Привет" in windows-1251.
const QByteArray privet1251 = QByteArray::fromHex("cff0e8e2e5f2");

// Filler of a chosen length that holds no markup, used to move a declaration up to or past the
// 2048-byte scan limit.
QByteArray padding(qsizetype size) {
    return QByteArray(size, 'x');
}

} // namespace

class TstCharsetDecoding : public QObject {
    Q_OBJECT

private slots:
    void windows1251_data();
    void windows1251();
    void findsCharset_data();
    void findsCharset();
    void decodesBody_data();
    void decodesBody();
};

// Rows probe each boundary: the ASCII half, both ends of the range labelled as the table, a byte
// the table leaves undefined, and both ends of 0xC0–0xFF.
void TstCharsetDecoding::windows1251_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");

    QTest::addRow("ASCII stays") << 0x41 << 0x41;
    QTest::addRow("NUL stays") << 0x00 << 0x00;
    QTest::addRow("0x7F stays") << 0x7F << 0x7F;
    QTest::addRow("0x80 Ђ, first of the table") << 0x80 << 0x0402;
    QTest::addRow("0x88 euro sign") << 0x88 << 0x20AC;
    // An undefined byte must still give exactly one character rather than vanish, since the test
    // slot checks that the size is 1.
    QTest::addRow("0x98 undefined gives U+FFFD") << 0x98 << 0xFFFD;
    QTest::addRow("0xA0 no-break space") << 0xA0 << 0x00A0;
    QTest::addRow("0xA8 Ё") << 0xA8 << 0x0401;
    QTest::addRow("0xB8 ё") << 0xB8 << 0x0451;
    QTest::addRow("0xB9 numero sign") << 0xB9 << 0x2116;
    QTest::addRow("0xBF ї, last of the table") << 0xBF << 0x0457;
    QTest::addRow("0xC0 А") << 0xC0 << 0x0410;
    QTest::addRow("0xFF я") << 0xFF << 0x044F;
}

void TstCharsetDecoding::windows1251() {
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    // Every expected code point lies in the Basic Multilingual Plane, so the single QChar's
    // unicode() value is the whole code point.
    const QString text = decodeWindows1251(QByteArray(1, char(byte)));
    QCOMPARE(text.size(), 1);
    QCOMPARE(int(text.front().unicode()), codePoint);
}

// Expected names come out lowercased and without quotes, as the capitals and quoted rows show. An
// empty QString means no declaration was found.
void TstCharsetDecoding::findsCharset_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("charset");

    QTest::addRow("header") << QByteArray("text/html; charset=windows-1251") << QByteArray()
                            << u"windows-1251"_s;
    QTest::addRow("header in capitals")
        << QByteArray("Text/HTML; Charset=UTF-8") << QByteArray() << u"utf-8"_s;
    QTest::addRow("header quoted") << QByteArray("text/html; charset=\"koi8-r\"") << QByteArray()
                                   << u"koi8-r"_s;
    QTest::addRow("header apostrophe")
        << QByteArray("text/html; charset='cp1251'") << QByteArray() << u"cp1251"_s;
    // The name stops at the first character outside its run, here the semicolon, so the underscore
    // is kept and ";x=1" is cut off.
    QTest::addRow("run stops at other characters")
        << QByteArray("text/html;charset=utf_8;x=1") << QByteArray() << u"utf_8"_s;
    // When both declare a charset, the header is used and the meta tag in the body is ignored.
    QTest::addRow("header wins over the page")
        << QByteArray("text/html; charset=utf-8") << QByteArray("<meta charset=windows-1251>") << u"utf-8"_s;
    QTest::addRow("meta charset") << QByteArray("text/html") << QByteArray("<meta charset=\"Windows-1251\">")
                                  << u"windows-1251"_s;
    QTest::addRow("http-equiv meta")
        << QByteArray() << QByteArray("<meta http-equiv=Content-Type content='text/html; charset=KOI8-R'>")
        << u"koi8-r"_s;
    // An empty quoted name in the header does not count, so the search goes on to the body's meta
    // tag.
    QTest::addRow("a quote without a name is no match, a later one counts")
        << QByteArray("text/html; charset=\"\"") << QByteArray("<meta charset=cp1251>") << u"cp1251"_s;
    // "<meta charset=cp1251" is 20 bytes, so after 2028 bytes of padding it ends exactly at byte
    // 2048. It still counts even without a closing '>'.
    QTest::addRow("declaration ending at byte 2048 is seen")
        << QByteArray() << padding(2048 - 20) + QByteArray("<meta charset=cp1251") << u"cp1251"_s;
    // The tag starts at byte 2039, and the name cp1251 fills bytes 2053–2058, beyond the limit, so
    // nothing is found.
    QTest::addRow("declaration past byte 2048 is not seen")
        << QByteArray() << padding(2048 - 10) + QByteArray("<meta charset=cp1251>") << QString();
    // The bare word charset without '=' is not a declaration.
    QTest::addRow("nothing declared") << QByteArray("text/html") << QByteArray("<p>charset</p>") << QString();
}

void TstCharsetDecoding::findsCharset() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, charset);
    QCOMPARE(declaredCharset(contentType, body), charset);
}

// Rows cover windows-1251 by header, alias and meta tag, the UTF-8 default, malformed UTF-8 and
// the fallback for other named charsets.
void TstCharsetDecoding::decodesBody_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    const QByteArray privetUtf8 = u"Привет"_s.toUtf8();
    const QByteArray invalidUtf8 = QByteArray("a\xff"
                                              "b");

    QTest::addRow("windows-1251 from the header")
        << QByteArray("text/html; charset=windows-1251") << privet1251 << u"Привет"_s;
    QTest::addRow("cp1251 alias") << QByteArray("text/html; charset=cp1251") << privet1251 << u"Привет"_s;
    // The whole body is decoded as windows-1251, including the ASCII meta tag itself, which comes
    // out unchanged.
    QTest::addRow("windows-1251 from a meta in the first 2048 bytes")
        << QByteArray("text/html") << QByteArray("<meta charset=windows-1251><p>") + privet1251
        << QString(u"<meta charset=windows-1251><p>Привет"_s);
    {
        // "Ё№" in windows-1251: two bytes that cannot start a UTF-8 sequence.
        const QByteArray lateMeta = padding(2100) + QByteArray("<meta charset=windows-1251>\xa8\xb9");
        // With 2100 bytes of padding the meta tag lies outside the scanned window, so the body is
        // decoded as UTF-8 and each of the two bytes becomes U+FFFD.
        QTest::addRow("a declaration past 2048 bytes is missed: UTF-8 with replacements")
            << QByteArray() << lateMeta
            << QString(QString::fromLatin1(padding(2100)) + u"<meta charset=windows-1251>\uFFFD\uFFFD"_s);
    }
    // With no header and no meta tag, valid UTF-8 decodes as UTF-8.
    QTest::addRow("UTF-8 by default") << QByteArray() << privetUtf8 << u"Привет"_s;
    QTest::addRow("declared UTF-8 replaces malformed bytes")
        << QByteArray("text/html; charset=utf-8") << invalidUtf8 << u"a\uFFFDb"_s;
    // Malformed bytes give the same result whether UTF-8 was declared or only assumed.
    QTest::addRow("undeclared malformed bytes are replaced too")
        << QByteArray() << invalidUtf8 << u"a\uFFFDb"_s;
    // One U+FFFD per malformed sequence, as browsers decode: a cut sequence is one error, a byte
    // that cannot continue it starts afresh.
    const QByteArray utf8 = QByteArrayLiteral("text/html; charset=utf-8");
    // E2 82 opens a three-byte sequence that 'z' cannot continue, so the two bytes give one U+FFFD
    // and 'z' is decoded normally.
    QTest::addRow("a three-byte sequence cut short is one error")
        << utf8 << QByteArray("a\xE2\x82z") << u"a\uFFFDz"_s;
    QTest::addRow("a four-byte sequence cut short is one error")
        << utf8 << QByteArray("a\xF0\x9F\x98z") << u"a\uFFFDz"_s;
    // A sequence still open when the body ends also counts as a single error.
    QTest::addRow("a sequence cut by the end of the body is one error")
        << utf8 << QByteArray("a\xF0\x9F\x98") << u"a\uFFFD"_s;
    // ED does not accept A0 as its second byte, so all three bytes fail one by one.
    QTest::addRow("an encoded surrogate is three errors")
        << utf8 << QByteArray("\xED\xA0\x80") << u"\uFFFD\uFFFD\uFFFD"_s;
    // C0 never starts a valid sequence, so it and the lone AF each produce one replacement.
    QTest::addRow("an overlong encoding is two errors")
        << utf8 << QByteArray("\xC0\xAF") << u"\uFFFD\uFFFD"_s;
    // F4 followed by 90 would go above U+10FFFF, so none of the four bytes forms part of a
    // sequence.
    QTest::addRow("past U+10FFFF is four errors")
        << utf8 << QByteArray("\xF4\x90\x80\x80") << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
    QTest::addRow("lone continuation bytes are one error each")
        << utf8 << QByteArray("\x80\x80") << u"\uFFFD\uFFFD"_s;
    // A four-byte emoji, a stray FF and a two-byte letter show that errors do not disturb their
    // neighbours.
    QTest::addRow("valid text around errors stays")
        << utf8 << QByteArray("\xF0\x9F\x98\x80\xFF\xD0\x96") << u"\U0001F600\uFFFD\u0416"_s;
    // The BOM is removed before decoding, and the malformed FF after it is still replaced.
    QTest::addRow("a byte order mark is dropped") << utf8
                                                  << QByteArray("\xEF\xBB\xBF"
                                                                "a\xFF")
                                                  << u"a\uFFFD"_s;
    // For charsets other than windows-1251 and UTF-8, a body that is valid UTF-8 is read as UTF-8,
    // and any other body is read as Latin-1.
    QTest::addRow("other charset: valid UTF-8 is read as UTF-8")
        << QByteArray("text/html; charset=koi8-r") << privetUtf8 << u"Привет"_s;
    QTest::addRow("other charset: otherwise Latin-1")
        << QByteArray("text/html; charset=iso-8859-1") << QByteArray("caf\xe9") << u"café"_s;
    // Chopping the last byte leaves a cut sequence, so the whole body falls back to Latin-1 and
    // each byte becomes one character.
    QTest::addRow("other charset: a cut sequence is no UTF-8")
        << QByteArray("text/html; charset=koi8-r") << privetUtf8.chopped(1)
        << QString::fromLatin1(privetUtf8.chopped(1));
    // An empty body decodes to an empty string, whatever charset is declared.
    QTest::addRow("empty body") << QByteArray("text/html; charset=windows-1251") << QByteArray() << QString();
}

void TstCharsetDecoding::decodesBody() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(decodeResponseBody(contentType, body), text);
}

QTEST_GUILESS_MAIN(TstCharsetDecoding)
#include "tst_charset_decoding.moc"
