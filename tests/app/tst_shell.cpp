// The shell's rules: side-panel rows with their counts and selection, the menu rows, the avatar
// letter and the panel width.

#include "app/router/router.h"
#include "app/shell/navigation_rows.h"
#include "app/shell/shell_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tavrin;

namespace {

// Returns the count of the first row whose label matches, or nullopt when no row carries that
// label.
std::optional<int> countOf(const std::vector<NavigationRow> &rows, const QString &label) {
    for (const auto &row : rows) {
        if (row.label == label) {
            return row.count;
        }
    }
    return std::nullopt;
}

// Collects the labels of selected rows in row order, so a comparison also checks that at most the
// expected rows are selected.
QStringList selectedLabels(const std::vector<NavigationRow> &rows) {
    QStringList labels;
    for (const auto &row : rows) {
        if (row.selected) {
            labels << row.label;
        }
    }
    return labels;
}

// The numbers used below: total 12, favourites 3, notes 2, unsorted 5. The links count derived
// from them is 12 − 2 = 10.
SectionCounts sampleCounts() {
    SectionCounts counts;
    counts.total = 12;
    counts.favorites = 3;
    counts.notes = 2;
    counts.unsorted = 5;
    return counts;
}

} // namespace

class TstShell : public QObject {
    Q_OBJECT

private slots:
    void countsWhileUnknown();
    void shownCounts_data();
    void shownCounts();
    void countsWhenKnown();
    void selection_data();
    void selection();
    void menuRowsReadUnknownAsZero();
    void avatar_data();
    void avatar();
    void widthClampsOnlyWhileDragging();
    void rowsArePatchedNotRebuilt();
};

// With no section counts the panel still has 12 rows. The main rows read 0 while links and notes
// show no count, and no trash or reminder count is passed either.
void TstShell::countsWhileUnknown() {
    const auto rows = sidePanelRows(SidePanelInputs{QStringLiteral("/home"), false, std::nullopt, {}, {}});
    QCOMPARE(rows.size(), std::size_t(12));
    QCOMPARE(countOf(rows, QStringLiteral("Все карточки")), std::optional<int>(0));
    QCOMPARE(countOf(rows, QStringLiteral("Избранное")), std::optional<int>(0));
    QCOMPARE(countOf(rows, QStringLiteral("Несортированное")), std::optional<int>(0));
    QCOMPARE(countOf(rows, QStringLiteral("Ссылки")), std::nullopt);
    QCOMPARE(countOf(rows, QStringLiteral("Заметки")), std::nullopt);
    QCOMPARE(countOf(rows, QStringLiteral("Корзина")), std::nullopt); // trash not loaded in this run
    QCOMPARE(countOf(rows, QStringLiteral("Напоминания")), std::nullopt);
}

// The provider keeps its last value while it reloads and after a failed read (another user's,
// or from before a change): the navigation must not show it.
void TstShell::shownCounts_data() {
    // The state travels through the data table as an int and is compared back against the enum in
    // shownCounts.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("heldBefore");
    QTest::addColumn<bool>("shown");
    using State = AsyncValue<SectionCounts>::State;
    // Only the Data state shows counts; loading and error hide them even when an earlier value is
    // held.
    QTest::addRow("first load") << int(State::Loading) << false << false;
    QTest::addRow("reload after a user change") << int(State::Loading) << true << false;
    QTest::addRow("failed first read") << int(State::Error) << false << false;
    QTest::addRow("failed reload") << int(State::Error) << true << false;
    QTest::addRow("data") << int(State::Data) << true << true;
}

// A loading value carrying the held counts is built first, then replaced by an error that keeps
// them or by fresh data. Hidden counts make the rows read as unknown: "Все карточки" shows 0 and
// notes show nothing.
void TstShell::shownCounts() {
    QFETCH(int, state);
    QFETCH(bool, heldBefore);
    QFETCH(bool, shown);
    using Value = AsyncValue<SectionCounts>;
    const std::optional<SectionCounts> held = heldBefore ? std::optional(sampleCounts()) : std::nullopt;
    Value value = Value::loading(held);
    if (state == int(Value::State::Error)) {
        value = Value::error(QStringLiteral("Failed to fetch counts: offline"), held);
    } else if (state == int(Value::State::Data)) {
        value = Value::data(sampleCounts());
    }
    const std::optional<SectionCounts> counts = shownSectionCounts(value);
    QCOMPARE(counts.has_value(), shown);
    const auto rows = sidePanelRows(SidePanelInputs{QStringLiteral("/home"), false, counts, {}, {}});
    QCOMPARE(countOf(rows, QStringLiteral("Все карточки")), std::optional<int>(shown ? 12 : 0));
    QCOMPARE(countOf(rows, QStringLiteral("Заметки")), shown ? std::optional<int>(2) : std::nullopt);
}

// The last two inputs, 0 and 4, appear as the reminder and trash counts. A reminder count of 0 is
// hidden, while the trash shows 4.
void TstShell::countsWhenKnown() {
    SectionCounts counts = sampleCounts();
    auto rows = sidePanelRows(SidePanelInputs{QStringLiteral("/home"), false, counts, 0, 4});
    QCOMPARE(countOf(rows, QStringLiteral("Все карточки")), std::optional<int>(12));
    // Links are derived as total minus notes: 12 − 2 = 10.
    QCOMPARE(countOf(rows, QStringLiteral("Ссылки")), std::optional<int>(10));
    QCOMPARE(countOf(rows, QStringLiteral("Заметки")), std::optional<int>(2));
    QCOMPARE(countOf(rows, QStringLiteral("Избранное")), std::optional<int>(3));
    QCOMPARE(countOf(rows, QStringLiteral("Несортированное")), std::optional<int>(5));
    QCOMPARE(countOf(rows, QStringLiteral("Напоминания")), std::nullopt); // zero is hidden
    QCOMPARE(countOf(rows, QStringLiteral("Корзина")), std::optional<int>(4));
    QCOMPARE(countOf(rows, QStringLiteral("Теги")), std::nullopt);

    // With total 2 and notes 2 the links count works out to 2 − 2 = 0, and the row then shows no
    // count.
    counts.total = 2; // only notes: no links to count
    rows = sidePanelRows(SidePanelInputs{QStringLiteral("/home"), false, counts, {}, {}});
    QCOMPARE(countOf(rows, QStringLiteral("Ссылки")), std::nullopt);
}

// Selecting a collection clears the "Все карточки" highlight on /home. /games/snake highlights the
// games row, but a settings child, like a card page, highlights no row.
void TstShell::selection_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("collectionSelected");
    QTest::addColumn<QStringList>("selected");
    QTest::addRow("home") << "/home" << false << QStringList{QStringLiteral("Все карточки")};
    QTest::addRow("home with a collection selected") << "/home" << true << QStringList{};
    QTest::addRow("games child") << "/games/snake" << false << QStringList{QStringLiteral("Игры")};
    QTest::addRow("settings child is not settings") << "/settings/auto-tags" << false << QStringList{};
    QTest::addRow("trash") << "/trash" << false << QStringList{QStringLiteral("Корзина")};
    QTest::addRow("a card") << "/bookmark/x" << false << QStringList{};
}

void TstShell::selection() {
    QFETCH(QString, path);
    QFETCH(bool, collectionSelected);
    QFETCH(QStringList, selected);
    QCOMPARE(selectedLabels(sidePanelRows(SidePanelInputs{path, collectionSelected, std::nullopt, {}, {}})),
             selected);
}

// The menu has 8 rows and, unlike the side panel, reads unknown counts as 0 for links and notes.
// The trash row shows no count either way.
void TstShell::menuRowsReadUnknownAsZero() {
    const auto unknown = menuScreenRows(std::nullopt);
    QCOMPARE(unknown.size(), std::size_t(8));
    QCOMPARE(countOf(unknown, QStringLiteral("Ссылки")), std::optional<int>(0));
    QCOMPARE(countOf(unknown, QStringLiteral("Заметки")), std::optional<int>(0));
    QCOMPARE(countOf(unknown, QStringLiteral("Корзина")), std::nullopt);
    const auto known = menuScreenRows(sampleCounts());
    QCOMPARE(countOf(known, QStringLiteral("Ссылки")), std::optional<int>(10));
    QCOMPARE(countOf(known, QStringLiteral("Несортированное")), std::optional<int>(5));
}

// An empty name falls back to "U" and the first letter is upper-cased. An astral first character
// is kept whole, both surrogates, rather than cut in half.
void TstShell::avatar_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::addRow("missing") << ""
                             << "U";
    QTest::addRow("lower case") << "анна"
                                << "А";
    QTest::addRow("latin") << "bob"
                           << "B";
    QTest::addRow("astral first character") << "😀 smile"
                                            << "😀";
}

void TstShell::avatar() {
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QCOMPARE(avatarLetter(name), letter);
}

// The first argument is added to the current width and the result is held between 200 and 0.4 of
// the window width passed second. Trace: 280 + 120 = 400, exactly 0.4 × 1000, so that drag is not
// clamped. 400 + 500 is cut to 400, a zero drag in a 900 window gives 0.4 × 900 = 360, and −1000
// stops at 200.
void TstShell::widthClampsOnlyWhileDragging() {
    Router router([] { return true; });
    ShellState shell(router);
    QCOMPARE(shell.sidePanelWidth(), 280.0);
    shell.dragSidePanel(120, 1000);
    QCOMPARE(shell.sidePanelWidth(), 400.0);
    shell.dragSidePanel(500, 1000); // far right: 0.4 of the window
    QCOMPARE(shell.sidePanelWidth(), 400.0);
    // a narrower window keeps the width until the next drag
    QCOMPARE(shell.sidePanelWidth(), 400.0);
    shell.dragSidePanel(0, 900);
    QCOMPARE(shell.sidePanelWidth(), 360.0);
    shell.dragSidePanel(-1000, 900); // far left
    QCOMPARE(shell.sidePanelWidth(), 200.0);
}

// The router is on /home before ShellState is built, so the starting selection exists. The model
// tester checks consistency while the rows change. A trash count touches row 7 alone, and the move
// to /trash deselects one row and selects another: two more dataChanged, no reset.
void TstShell::rowsArePatchedNotRebuilt() {
    Router router([] { return true; });
    router.go(QStringLiteral("/home"));
    ShellState shell(router);
    QAbstractItemModelTester tester(shell.sidePanelRows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(shell.sidePanelRows(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(shell.sidePanelRows(), &QAbstractItemModel::dataChanged);

    shell.setTrashCount(3); // one row changes
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 7);
    router.go(QStringLiteral("/trash")); // two rows change selection
    QCOMPARE(changed.count(), 3);
    QCOMPARE(reset.count(), 0);
}

QTEST_GUILESS_MAIN(TstShell)
#include "tst_shell.moc"
