// The plain-text view's text for text, CSV and JSON files.

#include "content/core/plain_text.h"
#include "content/core/plain_text_source.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::PlainTextForm;

Q_DECLARE_METATYPE(tavrin::PlainTextForm)

class TstPlainText : public QObject {
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void deepJsonShownAsItStands();
    void source();
};

void TstPlainText::forms_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PlainTextForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::addRow("text as it stands") << QByteArray("строка 1\r\nстрока 2\n") << PlainTextForm::Text
                                       << u"строка 1\r\nстрока 2\n"_s << QString();
    QTest::addRow("malformed utf-8 replaced")
        << QByteArray("a\xC3(b") << PlainTextForm::Text << u"a\uFFFD(b"_s << QString();
    QTest::addRow("byte-order mark dropped")
        << QByteArray("\xEF\xBB\xBFtext") << PlainTextForm::Text << u"text"_s << QString();
    QTest::addRow("empty text") << QByteArray() << PlainTextForm::Text << QString() << QString();
    QTest::addRow("csv unchanged, quotes and all")
        << QByteArray("url,title\n\"https://a.test/\",\"Заголовок, с запятой\"\n") << PlainTextForm::Csv
        << u"url,title\n\"https://a.test/\",\"Заголовок, с запятой\"\n"_s << QString();
    QTest::addRow("json: two spaces, keys in file order")
        << QByteArray("{\"b\":1,\"a\":[true,null,{\"z\":\"ж\"}],\"c\":{}}") << PlainTextForm::Json
        << u"{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null,\n    {\n      \"z\": \"ж\"\n    }\n  ],\n  \"c\": {}\n}"_s
        << QString();
    QTest::addRow("json scalar") << QByteArray(" 42 ") << PlainTextForm::Json << u"42"_s << QString();
    QTest::addRow("invalid json shown as its text")
        << QByteArray("{\"a\": 1,,}") << PlainTextForm::Json << u"{\"a\": 1,,}"_s << QString();
    QTest::addRow("json with malformed utf-8 in a string")
        << QByteArray("{\"a\":\"x\xFFy\"}") << PlainTextForm::Json << u"{\n  \"a\": \"x\uFFFDy\"\n}"_s
        << QString();
    QTest::addRow("binary bytes refused")
        << QByteArray::fromHex("89504e470d0a1a0a0000000d") << PlainTextForm::Text << QString()
        << u"Не удалось прочитать файл как текст."_s;
    QTest::addRow("binary under a csv name refused")
        << QByteArray("a,b\n\0\0\0", 7) << PlainTextForm::Csv << QString()
        << u"Не удалось прочитать файл как текст."_s;
    {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        const QByteArray utf16 = encoder.encode(u"a;b\nв;г"_s);
        QTest::addRow("utf-16 by its byte-order mark")
            << utf16 << PlainTextForm::Csv << u"a;b\nв;г"_s << QString();
    }
}

void TstPlainText::forms() {
    QFETCH(QByteArray, bytes);
    QFETCH(PlainTextForm, form);
    QFETCH(QString, text);
    QFETCH(QString, error);
    const tavrin::PlainTextContent content = tavrin::plainTextFor(bytes, form);
    QCOMPARE(content.text, text);
    QCOMPARE(content.error, error);
}

void TstPlainText::deepJsonShownAsItStands() {
    // Writing JSON back recurses once per level: a hostile file nested deeper than the limit is
    // shown as its text instead.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    QCOMPARE(tavrin::prettyPrintJson(deep), QString::fromLatin1(deep));
    // Brackets inside strings do not count.
    const QByteArray quoted = "{\"a\": \"" + QByteArray(1000, '[') + "\"}";
    QCOMPARE(tavrin::prettyPrintJson(quoted), u"{\n  \"a\": \""_s + QString(1000, u'[') + u"\"\n}"_s);
    // Nested just within the limit is still pretty-printed.
    const QByteArray within = QByteArray(200, '[') + QByteArray(200, ']');
    QVERIFY(tavrin::prettyPrintJson(within).contains(u"\n"_s));
}

void TstPlainText::source() {
    tavrin::PlainTextSource source;
    QSignalSpy changed(&source, &tavrin::PlainTextSource::textChanged);
    source.setBytes("{\"k\":[1]}");
    QCOMPARE(source.text(), u"{\"k\":[1]}"_s);
    source.setForm(tavrin::PlainTextSource::Json);
    QCOMPARE(source.text(), u"{\n  \"k\": [\n    1\n  ]\n}"_s);
    QCOMPARE(changed.size(), 2);
    source.setBytes(QByteArray("\0\0", 2));
    QCOMPARE(source.errorText(), u"Не удалось прочитать файл как текст."_s);
}

QTEST_GUILESS_MAIN(TstPlainText)
#include "tst_plain_text.moc"
