/*
 * Exercises Preferences, a file-backed store with typed setters that report success and typed
 * getters that return an empty optional for a missing key or a value of the wrong kind. Values
 * written through one instance are read back through a fresh one on the same path. Another test
 * hand-writes the file to check the parsing of foreign values. The coroutine-shaped writeInt and
 * readInt are checked to finish without suspending.
 */
#include "platform/preferences.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tavrin::Preferences;

class TstPreferences : public QObject {
    Q_OBJECT

private slots:
    void valuesSurviveReopening();
    void wrongKindsReadAsNone();
    void asyncShapeCompletesAtOnce();

private:
    // One temporary directory serves all tests, and each test uses its own file name in it.
    QTemporaryDir m_dir;
};

void TstPreferences::valuesSurviveReopening() {
    const QString path = m_dir.filePath(QStringLiteral("reopen.ini"));
    {
        // The first instance lives only inside this block, so the second one can see only what
        // reached the file.
        Preferences prefs(path);
        QVERIFY(prefs.setInt(QStringLiteral("accent_index"), -1));
        QVERIFY(prefs.setBool(QStringLiteral("archive_on_save"), false));
        QVERIFY(prefs.setString(QStringLiteral("ai_model"), QStringLiteral("qwen2.5:1.5b")));
        // A non-ASCII item, an item containing a comma and an empty item must come back unchanged.
        // The one-item and empty lists below must stay lists, and the empty list must not read as
        // missing.
        QVERIFY(prefs.setStringList(QStringLiteral("recent_searches"),
                                    {QStringLiteral("кошки"), QStringLiteral("a,b"), QStringLiteral("")}));
        QVERIFY(prefs.setStringList(QStringLiteral("one"), {QStringLiteral("single")}));
        QVERIFY(prefs.setStringList(QStringLiteral("expanded_collections"), {}));
    }
    Preferences prefs(path);
    QCOMPARE(prefs.getInt(QStringLiteral("accent_index")), std::optional<int>(-1));
    QCOMPARE(prefs.getBool(QStringLiteral("archive_on_save")), std::optional<bool>(false));
    QCOMPARE(prefs.getString(QStringLiteral("ai_model")),
             std::optional<QString>(QStringLiteral("qwen2.5:1.5b")));
    QCOMPARE(prefs.getStringList(QStringLiteral("recent_searches")),
             std::optional<QStringList>(
                 QStringList{QStringLiteral("кошки"), QStringLiteral("a,b"), QStringLiteral("")}));
    QCOMPARE(prefs.getStringList(QStringLiteral("one")),
             std::optional<QStringList>(QStringList{QStringLiteral("single")}));
    QCOMPARE(prefs.getStringList(QStringLiteral("expanded_collections")),
             std::optional<QStringList>(QStringList{}));
    QCOMPARE(prefs.getInt(QStringLiteral("missing")), std::nullopt);

    QVERIFY(prefs.remove(QStringLiteral("accent_index")));
    QVERIFY(!prefs.contains(QStringLiteral("accent_index")));
}

void TstPreferences::wrongKindsReadAsNone() {
    const QString path = m_dir.filePath(QStringLiteral("edited.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is written by hand. "dark" is no integer and "maybe" no boolean, so both read as
    // nullopt rather than 0 or false, while "3" still parses.
    file.write("[General]\ntheme_mode=dark\naccent_index=3\narchive_on_save=maybe\n");
    file.close();

    Preferences prefs(path);
    QCOMPARE(prefs.getInt(QStringLiteral("theme_mode")), std::nullopt);
    QCOMPARE(prefs.getInt(QStringLiteral("accent_index")), std::optional<int>(3));
    QCOMPARE(prefs.getBool(QStringLiteral("archive_on_save")), std::nullopt);
}

void TstPreferences::asyncShapeCompletesAtOnce() {
    Preferences prefs(m_dir.filePath(QStringLiteral("async.ini")));
    std::optional<int> seen;
    bool done = false;
    // The coroutine is started and never awaited. done being true straight after the call shows
    // that writeInt and readInt complete at once. The references are passed as parameters, so they
    // stay valid in the frame.
    [](Preferences &p, std::optional<int> &out, bool &finished) -> QCoro::Task<> {
        co_await p.writeInt(QStringLiteral("snake_best"), 42);
        out = co_await p.readInt(QStringLiteral("snake_best"));
        finished = true;
    }(prefs, seen, done);
    QVERIFY(done);
    QCOMPARE(seen, std::optional<int>(42));
}

QTEST_GUILESS_MAIN(TstPreferences)
#include "tst_preferences.moc"
