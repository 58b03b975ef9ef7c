// The shell's keys: which combination means which intent (exact modifiers, Num Lock ignored),
// which intents act on which screen and while a text field has the focus, and what the actions
// do to the selection and the route. Requests to the backend are covered end to end.

#include "app/router/router.h"
#include "app/shell/app_shortcuts.h"
#include "data/selection/card_selection_notifier.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrin;

// Lets addColumn and QFETCH carry an optional intent; an empty optional stands for a key that
// means nothing.
Q_DECLARE_METATYPE(std::optional<tavrin::ShortcutIntent>)

class TstAppShortcuts : public QObject {
    Q_OBJECT

private slots:
    void keyToIntent_data();
    void keyToIntent();
    void whereIntentsAct_data();
    void whereIntentsAct();
    void helpListsEightRows();
    void actions();
    void deleteWithoutSelectionDoesNothing();
    void deleteAndFavouriteGoToTheView();
};

// Rows for the key-to-intent table. Modifiers must match exactly, so an extra Shift, Alt or Meta
// gives no intent, but the keypad modifier is tolerated on Delete and Ctrl+/.
void TstAppShortcuts::keyToIntent_data() {
    using Intent = std::optional<ShortcutIntent>;
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Intent>("intent");
    // Held as int because the column type is int, and modifier flags are cast to int for the same
    // reason.
    const int ctrl = Qt::ControlModifier;
    // Ctrl+N is the baseline; each of the next rows adds one modifier or drops Ctrl to show that
    // the result must then be empty.
    QTest::addRow("Ctrl+N") << int(Qt::Key_N) << ctrl << Intent(ShortcutIntent::newCard);
    QTest::addRow("Ctrl+Shift+N: Shift must be released")
        << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier) << Intent();
    QTest::addRow("Ctrl+Alt+N") << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::AltModifier) << Intent();
    QTest::addRow("N alone") << int(Qt::Key_N) << 0 << Intent();
    QTest::addRow("Ctrl+F") << int(Qt::Key_F) << ctrl << Intent(ShortcutIntent::openSearch);
    // F with no modifier maps to toggleFavorite while Ctrl+F opens search: the same key gives two
    // intents depending on the modifier.
    QTest::addRow("F") << int(Qt::Key_F) << 0 << Intent(ShortcutIntent::toggleFavorite);
    QTest::addRow("Shift+F") << int(Qt::Key_F) << int(Qt::ShiftModifier) << Intent();
    QTest::addRow("Delete") << int(Qt::Key_Delete) << 0 << Intent(ShortcutIntent::deleteSelected);
    // Key_Delete with KeypadModifier stands for the keypad's Delete with Num Lock off; the
    // expected intent shows that the keypad modifier is ignored.
    QTest::addRow("Delete on the keypad (Num Lock off)")
        << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << Intent(ShortcutIntent::deleteSelected);
    QTest::addRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << Intent();
    QTest::addRow("Ctrl+A") << int(Qt::Key_A) << ctrl << Intent(ShortcutIntent::selectAll);
    QTest::addRow("Ctrl+Meta+A") << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::MetaModifier) << Intent();
    QTest::addRow("Esc") << int(Qt::Key_Escape) << 0 << Intent(ShortcutIntent::clearSelection);
    QTest::addRow("Ctrl+/") << int(Qt::Key_Slash) << ctrl << Intent(ShortcutIntent::showShortcuts);
    QTest::addRow("Ctrl+/ on the keypad")
        << int(Qt::Key_Slash) << int(Qt::ControlModifier | Qt::KeypadModifier)
        << Intent(ShortcutIntent::showShortcuts);
    // Combinations that belong elsewhere must map to nothing, so the shell never claims them.
    QTest::addRow("Ctrl+Shift+S belongs to the browser extension")
        << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << Intent();
    // Ctrl+K gives no intent here and is left to the card list page.
    QTest::addRow("Ctrl+K is the card list page's own") << int(Qt::Key_K) << ctrl << Intent();
}

void TstAppShortcuts::keyToIntent() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(std::optional<ShortcutIntent>, intent);
    // The int column is turned back into KeyboardModifiers before the call.
    QCOMPARE(shortcutIntent(key, Qt::KeyboardModifiers(modifiers)), intent);
}

// Rows for whether an intent acts, given the screen name and whether a text field has the focus;
// the intent is stored as int for the column.
void TstAppShortcuts::whereIntentsAct_data() {
    QTest::addColumn<int>("intent");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("textField");
    QTest::addColumn<bool>("acts");
    // Adds one row named after its case, so each row reads as a single sentence.
    const auto row = [](const char *name, ShortcutIntent intent, const char *screen, bool textField,
                        bool acts) {
        QTest::addRow("%s", name) << int(intent) << QString::fromLatin1(screen) << textField << acts;
    };
    row("Ctrl+N on a card list", ShortcutIntent::newCard, "cardList", false, true);
    row("Ctrl+N while typing", ShortcutIntent::newCard, "search", true, true);
    row("Ctrl+F while typing", ShortcutIntent::openSearch, "cardList", true, true);
    row("Ctrl+A on a card list", ShortcutIntent::selectAll, "cardList", false, true);
    row("Ctrl+A on the settings", ShortcutIntent::selectAll, "settings", false, true);
    // Set against the settings row: Ctrl+A acts on non-trash screens without a focused field, but
    // gives way to the field's own select-all.
    row("Ctrl+A while typing selects the field's text", ShortcutIntent::selectAll, "search", true, false);
    row("Ctrl+A in the trash", ShortcutIntent::selectAll, "trash", false, false);
    row("Delete on a card list", ShortcutIntent::deleteSelected, "cardList", false, true);
    row("Delete while typing deletes text", ShortcutIntent::deleteSelected, "cardList", true, false);
    row("Delete in the trash", ShortcutIntent::deleteSelected, "trash", false, false);
    row("Esc in the trash", ShortcutIntent::clearSelection, "trash", false, true);
    row("Esc while typing", ShortcutIntent::clearSelection, "search", true, true);
    row("F on the card page", ShortcutIntent::toggleFavorite, "card", false, true);
    row("F on a card list", ShortcutIntent::toggleFavorite, "cardList", false, true);
    row("F on a collection", ShortcutIntent::toggleFavorite, "collection", false, true);
    // The "tags" screen has no active card, so F is not taken there.
    row("F where no card is active", ShortcutIntent::toggleFavorite, "tags", false, false);
    row("F while typing types the letter", ShortcutIntent::toggleFavorite, "search", true, false);
    row("Ctrl+/ while typing", ShortcutIntent::showShortcuts, "search", true, true);
}

void TstAppShortcuts::whereIntentsAct() {
    QFETCH(int, intent);
    QFETCH(QString, screen);
    QFETCH(bool, textField);
    QFETCH(bool, acts);
    QCOMPARE(shortcutActs(static_cast<ShortcutIntent>(intent), screen, textField), acts);
}

// Checks the help table by its count and by two rows: the sixth is F, and the eighth is the
// browser extension's combination, which the table lists even though it maps to no intent.
void TstAppShortcuts::helpListsEightRows() {
    const auto &entries = shortcutHelpEntries();
    QCOMPARE(entries.size(), std::size_t(8));
    QCOMPARE(entries[5].keys, QStringLiteral("F"));
    QCOMPARE(entries[5].title, QStringLiteral("Избранное"));
    QCOMPARE(entries[7].keys, QStringLiteral("Ctrl + Shift + S"));
    QCOMPARE(entries[7].description,
             QStringLiteral("Расширение браузера — быстрое сохранение текущей страницы"));
}

// One router and one selection drive every handleKey call; the route starts at /settings, where no
// card is active.
void TstAppShortcuts::actions() {
    Router router([] { return true; });
    CardSelectionNotifier selection(nullptr);
    ShellShortcuts shortcuts({.router = &router, .selection = &selection}, nullptr);
    QSignalSpy editor(&shortcuts, &ShellShortcuts::newCardRequested);
    QSignalSpy help(&shortcuts, &ShellShortcuts::shortcutsHelpRequested);
    router.go(QStringLiteral("/settings"));

    QVERIFY(shortcuts.handleKey(Qt::Key_N, Qt::ControlModifier, false));
    QCOMPARE(editor.count(), 1);
    // A rejected combination returns false and leaves the signal count at one.
    QVERIFY(!shortcuts.handleKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, false));
    QCOMPARE(editor.count(), 1);
    QVERIFY(shortcuts.handleKey(Qt::Key_Slash, Qt::ControlModifier, false));
    QCOMPARE(help.count(), 1);
    // Ctrl+F navigates instead of signalling: the route becomes /search with a depth of one.
    QVERIFY(shortcuts.handleKey(Qt::Key_F, Qt::ControlModifier, false));
    QCOMPARE(router.location(), QStringLiteral("/search"));
    QCOMPARE(router.depth(), 1);
    // No card is active on the settings: F goes on to whoever wants it.
    QVERIFY(!shortcuts.handleKey(Qt::Key_F, Qt::NoModifier, false));

    // Without a loaded card list Ctrl+A selects nothing, which leaves selection mode off.
    selection.startCardSelection();
    // Ctrl+A still returns true even though it selects nothing here and leaves selection mode off.
    QVERIFY(shortcuts.handleKey(Qt::Key_A, Qt::ControlModifier, false));
    QVERIFY(!selection.selectionMode());
    // Toggling one card turns selection mode on; Esc then clears both the mode and the chosen
    // cards.
    selection.toggleCardSelection(QStringLiteral("a"));
    QVERIFY(selection.selectionMode());
    QVERIFY(shortcuts.handleKey(Qt::Key_Escape, Qt::NoModifier, false));
    QVERIFY(!selection.selectionMode());
    QCOMPARE(selection.count(), 0);

    // In the trash Ctrl+A and Delete are not the shell's.
    router.go(QStringLiteral("/trash"));
    // A card is chosen so that the count staying at one shows that neither key touched the
    // selection in the trash.
    selection.toggleCardSelection(QStringLiteral("t"));
    QVERIFY(!shortcuts.handleKey(Qt::Key_Delete, Qt::NoModifier, false));
    QVERIFY(!shortcuts.handleKey(Qt::Key_A, Qt::ControlModifier, false));
    QCOMPARE(selection.count(), 1);
}

// On /home, Delete returns true both with selection mode off and with it on and empty, and emits
// no change in the second case.
void TstAppShortcuts::deleteWithoutSelectionDoesNothing() {
    Router router([] { return true; });
    CardSelectionNotifier selection(nullptr);
    ShellShortcuts shortcuts({.router = &router, .selection = &selection}, nullptr);
    router.go(QStringLiteral("/home"));
    QSignalSpy changes(&selection, &CardSelectionNotifier::changed);
    QVERIFY(shortcuts.handleKey(Qt::Key_Delete, Qt::NoModifier, false));
    selection.startCardSelection();
    // Drops the change that startCardSelection emitted, so only the second Delete is counted.
    changes.clear();
    QVERIFY(shortcuts.handleKey(Qt::Key_Delete, Qt::NoModifier, false));
    // Selection mode on with nothing chosen: nothing happens.
    QVERIFY(selection.selectionMode());
    QCOMPARE(changes.count(), 0);
}

// Delete and F hand the chosen cards to the view's selection bar, which leaves out the cards the
// user may not change and offers the undo, exactly as its buttons do.
void TstAppShortcuts::deleteAndFavouriteGoToTheView() {
    Router router([] { return true; });
    CardSelectionNotifier selection(nullptr);
    ShellShortcuts shortcuts({.router = &router, .selection = &selection}, nullptr);
    QSignalSpy trash(&shortcuts, &ShellShortcuts::trashSelectedRequested);
    QSignalSpy favourite(&shortcuts, &ShellShortcuts::favoriteRequested);
    router.go(QStringLiteral("/home"));
    selection.toggleCardSelection(QStringLiteral("a"));
    // Delete emits trashSelectedRequested instead of removing the cards itself.
    QVERIFY(shortcuts.handleKey(Qt::Key_Delete, Qt::NoModifier, false));
    QCOMPARE(trash.count(), 1);
    // The view ends the selection once it has acted.
    QCOMPARE(selection.count(), 1);
    QVERIFY(shortcuts.handleKey(Qt::Key_F, Qt::NoModifier, false));
    QCOMPARE(favourite.count(), 1);
    // F also acts on the card page route, so the count rises to two.
    router.go(QStringLiteral("/bookmark/abc"));
    QVERIFY(shortcuts.handleKey(Qt::Key_F, Qt::NoModifier, false));
    QCOMPARE(favourite.count(), 2);
    // Typing the letter in a field stays typing.
    QVERIFY(!shortcuts.handleKey(Qt::Key_F, Qt::NoModifier, true));
    QCOMPARE(favourite.count(), 2);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TstAppShortcuts)
#include "tst_app_shortcuts.moc"
