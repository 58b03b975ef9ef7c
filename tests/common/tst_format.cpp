/*
 * Tests `formatFileSize` under a Russian default locale. Counts below 1024 stay whole bytes.
 * Larger counts get one decimal in КБ or МБ, and МБ is the largest unit.
 */
#include "common/format.h"

#include <QLocale>
#include <QTest>
#include <limits>

using namespace tavrin;

class TstFormat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fileSize_data();
    void fileSize();
};

void TstFormat::initTestCase() {
    // A Russian default locale writes a decimal comma; the sizes must keep their point.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TstFormat::fileSize_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 Б");
    QTest::newRow("512") << qint64(512) << QStringLiteral("512 Б");
    QTest::newRow("last byte count") << qint64(1023) << QStringLiteral("1023 Б");
    QTest::newRow("one kibibyte") << qint64(1024) << QStringLiteral("1.0 КБ");
    QTest::newRow("one and a half") << qint64(1536) << QStringLiteral("1.5 КБ");
    QTest::newRow("rounds down below .05") << qint64(1075) << QStringLiteral("1.0 КБ"); // 1.0498
    QTest::newRow("rounds up from .05") << qint64(1076) << QStringLiteral("1.1 КБ");    // 1.0508
    // 1048575 / 1024 = 1023.999, which rounds to 1024.0. It stays in КБ because the count is below
    // 1048576.
    QTest::newRow("last kibibyte count rounds up") << qint64(1048575) << QStringLiteral("1024.0 КБ");
    QTest::newRow("one mebibyte") << qint64(1048576) << QStringLiteral("1.0 МБ");
    QTest::newRow("five mebibytes") << qint64(5242880) << QStringLiteral("5.0 МБ");
    QTest::newRow("2.25 mebibytes") << qint64(2359296) << QStringLiteral("2.3 МБ");
    QTest::newRow("ten gibibytes") << qint64(10737418240) << QStringLiteral("10240.0 МБ");
    // (2^63 - 1) / 2^20 is just under 8796093022208, shown with one decimal. No unit above МБ is
    // used.
    QTest::newRow("largest count") << std::numeric_limits<qint64>::max()
                                   << QStringLiteral("8796093022208.0 МБ");
    // Negative counts stay whole bytes, however large.
    QTest::newRow("negative") << qint64(-1) << QStringLiteral("-1 Б");
    QTest::newRow("negative beyond a kibibyte") << qint64(-5000) << QStringLiteral("-5000 Б");
}

void TstFormat::fileSize() {
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(formatFileSize(bytes), expected);
}

QTEST_GUILESS_MAIN(TstFormat)
#include "tst_format.moc"
