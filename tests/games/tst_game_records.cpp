// The games' records in the preference store: keys, absent values and values of another kind.

#include "games/core/game_records.h"
#include "platform/preferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::games;

class TstGameRecords : public QObject {
    Q_OBJECT

private slots:
    // On an empty preference file, every mines level has no best time, and the snake best and
    // solitaire wins read as zero.
    void freshInstallation();
    void recordsKeepTheirKeys();
    void unreadableValues_data();
    void unreadableValues();
};

void TstGameRecords::freshInstallation() {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    const GameRecords records(preferences);
    for (const MinesLevel level : {MinesLevel::Easy, MinesLevel::Medium, MinesLevel::Hard}) {
        QCOMPARE(records.loadMinesBestTime(level), std::nullopt);
    }
    QCOMPARE(records.loadSnakeBest(), 0);
    QCOMPARE(records.loadSolitaireWins(), 0);
}

void TstGameRecords::recordsKeepTheirKeys() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        Preferences preferences(file);
        GameRecords records(preferences);
        QVERIFY(records.saveMinesBestTime(MinesLevel::Easy, 12));
        QVERIFY(records.saveMinesBestTime(MinesLevel::Medium, 80));
        QVERIFY(records.saveMinesBestTime(MinesLevel::Hard, 301));
        QVERIFY(records.saveSnakeBest(17));
        QVERIFY(records.saveSolitaireWins(3));
    }
    // The file is read with QSettings directly, so the key names are checked without going through
    // GameRecords.
    const QSettings stored(file, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("mines_best_easy")).toInt(), 12);
    QCOMPARE(stored.value(QStringLiteral("mines_best_medium")).toInt(), 80);
    QCOMPARE(stored.value(QStringLiteral("mines_best_hard")).toInt(), 301);
    QCOMPARE(stored.value(QStringLiteral("snake_best")).toInt(), 17);
    QCOMPARE(stored.value(QStringLiteral("solitaire_wins")).toInt(), 3);
    // A new run reads them back.
    Preferences again(file);
    const GameRecords records(again);
    QCOMPARE(records.loadMinesBestTime(MinesLevel::Medium), 80);
    QCOMPARE(records.loadSnakeBest(), 17);
    QCOMPARE(records.loadSolitaireWins(), 3);
}

void TstGameRecords::unreadableValues_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addRow("text") << QVariant(QStringLiteral("fast"));
    // A negative number counts as unreadable just like text or a list: the test expects 0 and no
    // best time for it.
    QTest::addRow("negative") << QVariant(-5);
    QTest::addRow("list") << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")});
}

void TstGameRecords::unreadableValues() {
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // The QSettings object is destroyed at the end of the block, which writes the file before
        // Preferences opens it.
        QSettings settings(file, QSettings::IniFormat);
        // Only the easy level's mines key is written, so the test checks the easy best time alone.
        for (const char *key : {"mines_best_easy", "snake_best", "solitaire_wins"}) {
            settings.setValue(QLatin1String(key), value);
        }
    }
    Preferences preferences(file);
    const GameRecords records(preferences);
    QCOMPARE(records.loadMinesBestTime(MinesLevel::Easy), std::nullopt);
    QCOMPARE(records.loadSnakeBest(), 0);
    QCOMPARE(records.loadSolitaireWins(), 0);
}

QTEST_GUILESS_MAIN(TstGameRecords)
#include "tst_game_records.moc"
