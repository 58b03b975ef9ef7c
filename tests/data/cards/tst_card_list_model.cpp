// The list model's row operations: each change reaches views as the smallest model signal
// (inserted, removed, moved rows, or a change of exactly the roles that differ), never as a reset,
// and QAbstractItemModelTester watches every test for broken contracts.

#include "data/cards/card_list_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace tavrin;

namespace {

// A list of texts from UTF-8 literals (implicit conversions from char * are off).
QStringList texts(std::initializer_list<const char *> items) {
    // Runs CardListModel through inserts, appends, replacements, removals, moves and clears on a
    // list that init sets to cards a to e. Each test checks the change's model signals, the
    // resulting id order, role values, persistent indexes and the rowOf and find lookups. cleanup
    // fails any test in which the model was reset after init. The helpers build cards from id
    // strings alone.
    QStringList list;
    for (const char *item : items) {
        list.append(QString::fromUtf8(item));
    }
    return list;
}

// An empty title gives "title " plus the id, so card("a") is titled "title a"; every other field
// keeps Card's default.
Card card(const std::string &id, const std::string &title = {}) {
    Card result;
    result.id = id;
    result.title = title.empty() ? "title " + id : title;
    return result;
}

std::vector<Card> cards(const QStringList &ids) {
    std::vector<Card> result;
    for (const QString &id : ids) {
        result.push_back(card(id.toStdString()));
    }
    return result;
}

QStringList idsOf(const CardListModel &model) {
    return model.ids();
}

} // namespace

class TstCardListModel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rolesCarryTheFields();
    void changeAnnouncesOnlyDifferingRoles_data();
    void changeAnnouncesOnlyDifferingRoles();
    void removalsAreContiguousRanges_data();
    void removalsAreContiguousRanges();
    void moveCountsPositionsBeforeTheRemoval_data();
    void moveCountsPositionsBeforeTheRemoval();
    void persistentIndexFollowsItsRow();
    void rowOfAnswersTheFirstRowAfterEveryChange_data();
    void rowOfAnswersTheFirstRowAfterEveryChange();

private:
    std::unique_ptr<CardListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QSignalSpy> m_resets;
};

// The tester is attached before the first reset, so that reset is checked too. The reset spy is
// made after it, so it counts only resets caused by the test.
void TstCardListModel::init() {
    m_model = std::make_unique<CardListModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_model->reset(cards(texts({"a", "b", "c", "d", "e"})));
    m_resets = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::modelReset);
}

void TstCardListModel::cleanup() {
    // No operation below is a new list: none may reset the model.
    QCOMPARE(m_resets->count(), 0);
    // The spy and the tester go before the model they watch.
    m_resets.reset();
    m_tester.reset();
    m_model.reset();
}

void TstCardListModel::rolesCarryTheFields() {
    // The card is inserted at row 0, ahead of a to e, and read back through each role.
    Card full = card("x", "Заголовок");
    full.type = BookmarkType::video;
    full.tags = {"один", "two"};
    full.isFavorite = true;
    // This is above the 32-bit range, so FileSizeRole must carry a 64-bit value to read back
    // intact.
    full.fileSize = 5'000'000'000;
    full.remindAt = DateTime::local(CivilTime{2025, 3, 5, 9, 7, 0, 0});
    full.cachedAt = DateTime::local(CivilTime{2025, 1, 1, 0, 0, 0, 0});
    m_model->insert(0, full);
    const QModelIndex first = m_model->index(0);
    const QHash<int, QByteArray> names = m_model->roleNames();
    QCOMPARE(names.value(CardListModel::IdRole), QByteArray("cardId"));
    QCOMPARE(first.data(CardListModel::IdRole).toString(), QStringLiteral("x"));
    QCOMPARE(first.data(CardListModel::TitleRole).toString(), QStringLiteral("Заголовок"));
    QCOMPARE(first.data(CardListModel::TypeRole).toString(), QStringLiteral("video"));
    QCOMPARE(first.data(CardListModel::TagsRole).toStringList(), (texts({"один", "two"})));
    QCOMPARE(first.data(CardListModel::IsFavoriteRole).toBool(), true);
    QCOMPARE(first.data(CardListModel::FileSizeRole).toLongLong(), 5'000'000'000LL);
    QCOMPARE(first.data(CardListModel::RemindAtRole).toDateTime(), full.remindAt->toQDateTime());
    // HasArchiveRole is set here, with cachedAt filled. Roles of unset fields give an invalid
    // value, an invalid date or an empty string.
    QVERIFY(first.data(CardListModel::HasArchiveRole).toBool());
    QVERIFY(!first.data(CardListModel::HttpStatusRole).isValid());
    QVERIFY(!first.data(CardListModel::DeletedAtRole).toDateTime().isValid());
    QVERIFY(first.data(CardListModel::CollectionIdRole).toString().isEmpty());
}

void TstCardListModel::changeAnnouncesOnlyDifferingRoles_data() {
    // field picks a case of the switch below. roles lists the roles that replacing row 2 must
    // announce, in order.
    QTest::addColumn<int>("field");
    QTest::addColumn<QList<int>>("roles");
    QTest::addRow("favourite flipped") << 0 << QList<int>{CardListModel::IsFavoriteRole};
    QTest::addRow("reminder set") << 1 << QList<int>{CardListModel::RemindAtRole};
    QTest::addRow("title and tags") << 2 << QList<int>{CardListModel::TitleRole, CardListModel::TagsRole};
    QTest::addRow("archive text only") << 3 << QList<int>{CardListModel::HasArchiveRole};
    QTest::addRow("identical card") << 4 << QList<int>{};
}

void TstCardListModel::changeAnnouncesOnlyDifferingRoles() {
    QFETCH(int, field);
    QFETCH(QList<int>, roles);
    // Row 2 holds card c; a changed copy of it is written back.
    Card changed = m_model->cards()[2];
    switch (field) {
    case 0:
        changed.isFavorite = true;
        break;
    case 1:
        changed.remindAt = DateTime::nowLocal();
        break;
    case 2:
        changed.title = "new";
        changed.tags = {"t"};
        break;
    case 3:
        changed.fullText = "text";
        break;
    default:
        break;
    }
    QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->replace(2, changed);
    // An identical card sends no dataChanged. Otherwise exactly one is sent, covering row 2 alone,
    // with the roles that differ.
    QCOMPARE(changes.count(), roles.isEmpty() ? 0 : 1);
    if (!roles.isEmpty()) {
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(changes.at(0).at(1).toModelIndex().row(), 2);
        QCOMPARE(changes.at(0).at(2).value<QList<int>>(), roles);
    }
    QCOMPARE(m_model->cards()[2], changed);
}

void TstCardListModel::removalsAreContiguousRanges_data() {
    // In a b c d e, dropping a, b and d removes rows 0 to 1 as one range and row 3 as a second
    // range, so two rowsRemoved signals are sent.
    QTest::addColumn<QStringList>("drop");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("removalSignals");
    QTest::addRow("one in the middle") << texts({"c"}) << texts({"a", "b", "d", "e"}) << 1;
    QTest::addRow("a run is one removal") << texts({"b", "c", "d"}) << texts({"a", "e"}) << 1;
    QTest::addRow("two runs") << texts({"a", "b", "d"}) << texts({"c", "e"}) << 2;
    QTest::addRow("everything") << texts({"a", "b", "c", "d", "e"}) << QStringList() << 1;
    QTest::addRow("nothing matches") << texts({"z"}) << texts({"a", "b", "c", "d", "e"}) << 0;
}

void TstCardListModel::removalsAreContiguousRanges() {
    QFETCH(QStringList, drop);
    QFETCH(QStringList, left);
    QFETCH(int, removalSignals);
    QSignalSpy removals(m_model.get(), &QAbstractItemModel::rowsRemoved);
    m_model->removeIf([&drop](const Card &held) { return drop.contains(QString::fromStdString(held.id)); });
    QCOMPARE(idsOf(*m_model), left);
    QCOMPARE(removals.count(), removalSignals);
}

void TstCardListModel::moveCountsPositionsBeforeTheRemoval_data() {
    // to counts positions before the row is taken out, as beginMoveRows does: row 0 of 1 2 3 moved
    // to 2 lands before 3, giving 2 1 3. A to equal to from or to from + 1 leaves the order
    // unchanged, and a to past the row count is refused; both return false with no signal.
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("moved");
    const QStringList three = texts({"1", "2", "3"});
    QTest::addRow("first onto the end: 2 3 1") << three << 0 << 3 << texts({"2", "3", "1"}) << true;
    QTest::addRow("last to the top: 3 1 2") << three << 2 << 0 << texts({"3", "1", "2"}) << true;
    QTest::addRow("first after the second") << three << 0 << 2 << texts({"2", "1", "3"}) << true;
    QTest::addRow("onto itself") << three << 1 << 1 << three << false;
    QTest::addRow("just after itself") << three << 1 << 2 << three << false;
    QTest::addRow("outside the list") << three << 0 << 4 << three << false;
}

void TstCardListModel::moveCountsPositionsBeforeTheRemoval() {
    QFETCH(QStringList, start);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    QFETCH(bool, moved);
    // Removing every row empties the model without a reset, so cleanup still sees zero resets.
    m_model->removeIf([](const Card &) { return true; });
    m_model->append(cards(start));
    QSignalSpy moves(m_model.get(), &QAbstractItemModel::rowsMoved);
    QCOMPARE(m_model->move(from, to), moved);
    QCOMPARE(idsOf(*m_model), order);
    QCOMPARE(moves.count(), moved ? 1 : 0);
}

void TstCardListModel::persistentIndexFollowsItsRow() {
    // d starts at row 3. Removing a makes it row 2, and inserting new on top makes it row 3.
    // Moving new from row 0 to 5, past the last of five rows, gives b c d e new, with d at row 2.
    const QPersistentModelIndex d(m_model->index(3));
    m_model->removeIf([](const Card &held) { return held.id == "a"; });
    m_model->insert(0, card("new"));
    m_model->move(0, 5);
    QVERIFY(d.isValid());
    QCOMPARE(d.data(CardListModel::IdRole).toString(), QStringLiteral("d"));
    QCOMPARE(m_model->rowOf(std::string("d")), d.row());
}

// Carried through the data table as an int, with one value per change tested below.
enum class Change { AppendWithRepeat, InsertAtTop, Remove, Move, ReplaceWithOtherId, ClearThenAppend };

void TstCardListModel::rowOfAnswersTheFirstRowAfterEveryChange_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("order");
    // The list starts as a b c d e, and every id is looked up once before the change.
    QTest::addRow("a page that repeats a held id")
        << int(Change::AppendWithRepeat) << texts({"a", "b", "c", "d", "e", "f", "b", "g"});
    QTest::addRow("a card on top") << int(Change::InsertAtTop) << texts({"new", "a", "b", "c", "d", "e"});
    QTest::addRow("a removal") << int(Change::Remove) << texts({"a", "c", "d", "e"});
    QTest::addRow("a move") << int(Change::Move) << texts({"b", "c", "d", "a", "e"});
    QTest::addRow("a row given another id")
        << int(Change::ReplaceWithOtherId) << texts({"a", "b", "x", "d", "e"});
    QTest::addRow("cleared, then a page") << int(Change::ClearThenAppend) << texts({"e", "a"});
}

void TstCardListModel::rowOfAnswersTheFirstRowAfterEveryChange() {
    QFETCH(int, change);
    QFETCH(QStringList, order);
    const QStringList before = idsOf(*m_model);
    // Every id is looked up before the change, so the checks after it catch a lookup still
    // answering from the old order.
    for (const QString &id : before) {
        QCOMPARE(m_model->rowOf(id), before.indexOf(id));
    }
    switch (static_cast<Change>(change)) {
    case Change::AppendWithRepeat:
        m_model->append(cards(texts({"f", "b", "g"})));
        break;
    case Change::InsertAtTop:
        m_model->insert(0, card("new"));
        break;
    case Change::Remove:
        m_model->removeIf([](const Card &held) { return held.id == "b"; });
        break;
    case Change::Move:
        // Row 0 moved to 4 lands before e: b c d a e.
        m_model->move(0, 4);
        break;
    case Change::ReplaceWithOtherId:
        m_model->replace(2, card("x"));
        break;
    case Change::ClearThenAppend:
        m_model->clear();
        m_model->append(cards(texts({"e", "a"})));
        break;
    }
    QCOMPARE(idsOf(*m_model), order);
    // Ids that are now gone, such as the replaced c, and "missing" must give -1 and a null find.
    for (const QString &id : order + before + texts({"missing"})) {
        QCOMPARE(m_model->rowOf(id), order.indexOf(id));
        const Card *found = m_model->find(id.toStdString());
        QCOMPARE(found != nullptr, order.contains(id));
    }
}

QTEST_GUILESS_MAIN(TstCardListModel)
#include "tst_card_list_model.moc"
