/*
 * Tests colour parsing and tag colours. Table-driven rows feed `parseColorText` text that must
 * give a valid colour with an exact ARGB value, and text that must throw `FormatError`. Other rows
 * check that `tagColorFor` turns a name into a fixed hue. A loop over many generated names checks
 * that every tag colour has the same shape.
 */
#include "common/color_text.h"

#include <QTest>

using namespace tavrin;

class TstColorText : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void tagHue_data();
    void tagHue();
    void tagColourShape();
};

void TstColorText::parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("stored form") << QStringLiteral("#6366f1") << QRgb(0xFF6366F1);
    QTest::newRow("stored form, upper case") << QStringLiteral("#6366F1") << QRgb(0xFF6366F1);
    QTest::newRow("black") << QStringLiteral("#000000") << QRgb(0xFF000000);
    QTest::newRow("white") << QStringLiteral("#ffffff") << QRgb(0xFFFFFFFF);
    QTest::newRow("short text keeps low bits") << QStringLiteral("#0") << QRgb(0x00000FF0);
    QTest::newRow("alpha from eight digits") << QStringLiteral("#80ff0000") << QRgb(0x80FF0000);
    QTest::newRow("hex without number sign") << QStringLiteral("0x806366f1") << QRgb(0x806366F1);
    // 4294901760 is 0xFFFF0000, so a decimal number is taken as the 32-bit ARGB value, and its top
    // byte becomes the alpha.
    QTest::newRow("decimal") << QStringLiteral("4294901760") << QRgb(0xFFFF0000);
    // Read as decimal, 0255 is 255 (0xFF), where octal would give 173.
    QTest::newRow("leading zero is not octal") << QStringLiteral("0255") << QRgb(0x000000FF);
    QTest::newRow("negative wraps") << QStringLiteral("-1") << QRgb(0xFFFFFFFF);
    // -2^63 is the lowest signed 64-bit value and is accepted; its low 32 bits are all zero. One
    // past the signed maximum, 2^63, is rejected in rejects_data.
    QTest::newRow("smallest 64-bit integer") << QStringLiteral("-9223372036854775808") << QRgb(0x00000000);
    QTest::newRow("white space around") << QStringLiteral("  #6366f1\n") << QRgb(0xFF6366F1);
    QTest::newRow("number sign alone is 0xFF") << QStringLiteral("#") << QRgb(0x000000FF);
    // Only the low 32 bits survive, so 0xFFFFFFFF12345678 becomes 0x12345678.
    QTest::newRow("16 hex digits") << QStringLiteral("0xFFFFFFFF12345678") << QRgb(0x12345678);
}

void TstColorText::parses() {
    QFETCH(QString, text);
    QFETCH(QRgb, expected);
    const QColor colour = parseColorText(text);
    // The colour must be valid before its rgba() is compared, and that comparison includes alpha,
    // so a lost alpha byte fails the row.
    QVERIFY(colour.isValid());
    QCOMPARE(colour.rgba(), expected);
}

void TstColorText::rejects_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("prefix only") << QStringLiteral("0x");
    QTest::newRow("hex digits without a prefix") << QStringLiteral("6366f1");
    QTest::newRow("not hex") << QStringLiteral("#ggg000");
    QTest::newRow("space inside") << QStringLiteral("#63 66f1");
    QTest::newRow("two number signs") << QStringLiteral("##6366f1");
    QTest::newRow("trailing letter") << QStringLiteral("#6366f1x");
    QTest::newRow("colour name") << QStringLiteral("red");
    QTest::newRow("cyrillic") << QStringLiteral("#цвет");
    QTest::newRow("two signs") << QStringLiteral("+-1");
    QTest::newRow("sign after prefix") << QStringLiteral("0x-1");
    QTest::newRow("more than 64 bits of hex") << QStringLiteral("#FFFFFFFFFFFFFFFF");
    QTest::newRow("decimal beyond 64 bits") << QStringLiteral("9223372036854775808");
}

void TstColorText::rejects() {
    QFETCH(QString, text);
    // The row passes only if `FormatError` is thrown. An invalid colour returned quietly fails.
    QVERIFY_THROWS_EXCEPTION(FormatError, parseColorText(text));
}

void TstColorText::tagHue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hue");

    // Hash = 31 * h + unit over UTF-16 units, 32-bit signed; hue = hash mod 360, non-negative.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("a") << QStringLiteral("a") << 97;            // 97
    QTest::newRow("A") << QStringLiteral("A") << 65;            // 65
    QTest::newRow("ab") << QStringLiteral("ab") << 225;         // 97*31+98 = 3105 = 8*360+225
    QTest::newRow("Ab") << QStringLiteral("Ab") << 313;         // 65*31+98 = 2113 = 5*360+313
    QTest::newRow("qt") << QStringLiteral("qt") << 19;          // 113*31+116 = 3619
    QTest::newRow("Qt") << QStringLiteral("Qt") << 107;         // 81*31+116 = 2627
    QTest::newRow("cyrillic") << QStringLiteral("тег") << 152;  // (1090*31+1077)*31+1075 = 1081952
    QTest::newRow("Работа") << QStringLiteral("Работа") << 307; // 1190671147
    QTest::newRow("работа") << QStringLiteral("работа") << 99;  // 2106803979
    QTest::newRow("negative hash") << QStringLiteral("Hello World") << 324;        // -862545276
    // Tracing the non-negative residue: -2147483648 + 5965233 * 360 = 232. Negating -2^31 does not
    // fit in a 32-bit int, and this row pins that case.
    QTest::newRow("smallest hash") << QStringLiteral("polygenelubricants") << 232; // -2^31
    QTest::newRow("surrogate pair") << QStringLiteral("🙂") << 325; // 0xD83D*31+0xDE42 = 1772965
}

void TstColorText::tagHue() {
    QFETCH(QString, name);
    QFETCH(int, hue);
    const QColor colour = tagColorFor(name);
    QCOMPARE(colour.hslHue(), hue);
    // A second call must give an equal colour, so the colour depends only on the name.
    QCOMPARE(tagColorFor(name), colour);
}

void TstColorText::tagColourShape() {
    // Every name gives an opaque colour of saturation 0.6 and lightness 0.5 with a hue in range;
    // names chosen to give hashes of both signs and every residue.
    for (int i = 0; i < 2000; ++i) {
        // The largest name number is 1999 * 7919 = 15830081, which still fits in an int.
        const QString name = QStringLiteral("тег-%1-tag").arg(i * 7919);
        const QColor colour = tagColorFor(name);
        QVERIFY2(colour.hslHue() >= 0 && colour.hslHue() < 360, qPrintable(name));
        QCOMPARE(colour.alpha(), 255);
        // The float accessors are compared within a tolerance rather than with exact equality.
        QVERIFY(qAbs(colour.hslSaturationF() - 0.6f) < 0.001f);
        QVERIFY(qAbs(colour.lightnessF() - 0.5f) < 0.001f);
    }
}

// QColor work needs only a core application, so no GUI application is created.
QTEST_GUILESS_MAIN(TstColorText)
#include "tst_color_text.moc"
