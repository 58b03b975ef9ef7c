// The collection tree as flat rows: nesting by parent in list order, orphans and rings of parents
// (never lost, never looping), expansion, the shared section, the menu's counts and icons; and
// the model that patches rows in place when the tree changes.

#include "organisation/core/collection_tree.h"
#include "organisation/core/collection_tree_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

namespace {

// Collections whose userId equals kMe are the user's own; the others, made here with owner
// "other", go to the shared section.
const QString kMe = QStringLiteral("me");

// Builds a collection named "name <id>", owned by "me" with the "folder" icon unless told
// otherwise. A nullopt parent makes it a root.
Collection collection(const char *id, std::optional<std::string> parent = std::nullopt,
                      const char *owner = "me", const char *icon = "folder") {
    Collection c;
    c.id = id;
    c.name = std::string("name ") + id;
    c.userId = owner;
    c.parentId = std::move(parent);
    c.icon = icon;
    return c;
}

// "id@depth" per row, with "+" for an expanded node with children, "-" for a collapsed one,
// "[shared]" for the heading and "~id" for a shared row.
QStringList describe(const std::vector<CollectionTreeRow> &rows) {
    QStringList out;
    for (const CollectionTreeRow &row : rows) {
        switch (row.kind) {
        case CollectionTreeRow::Kind::SharedHeader:
            out << QStringLiteral("[shared]");
            break;
        // A shared row is described by its id only, with no depth and no arrow.
        case CollectionTreeRow::Kind::Shared:
            out << u'~' + row.id;
            break;
        case CollectionTreeRow::Kind::Collection:
            out << row.id + u'@' + QString::number(row.depth) +
                       (row.hasChildren ? (row.expanded ? QStringLiteral("+") : QStringLiteral("-"))
                                        : QString());
            break;
        }
    }
    return out;
}

} // namespace

// Needed so that std::vector<Collection> can be a QTest data column.
Q_DECLARE_METATYPE(std::vector<tavrin::Collection>)

class TstCollectionTree : public QObject {
    Q_OBJECT

private slots:
    void treeRows_data();
    void treeRows();
    void expandedStateOfHiddenNodesIsKept();
    void selectionMarksOneRow();
    void menuRowsAreFullyExpandedWithCounts();
    void ownCollectionsDecideTheMenuEmptyState();
    void preparedTreeMarksDropTargetsAndServesEverySelection();
    void iconByName_data();
    void iconByName();
    void deepChainDoesNotRecurse();
    void modelPatchesRows();
};

void TstCollectionTree::treeRows_data() {
    QTest::addColumn<std::vector<Collection>>("collections");
    QTest::addColumn<QStringList>("expanded");
    QTest::addColumn<QStringList>("rows");

    // Here a has the children b and e, b has c, and d stands alone. Children follow list order, so
    // with a open the rows read a, b, e, then d.
    const std::vector<Collection> nested{collection("a"), collection("b", "a"), collection("c", "b"),
                                         collection("d"), collection("e", "a")};
    QTest::addRow("empty") << std::vector<Collection>{} << QStringList{} << QStringList{};
    QTest::addRow("roots in list order, all collapsed")
        << nested << QStringList{} << QStringList{u"a@0-"_s, u"d@0"_s};
    QTest::addRow("one level open") << nested << QStringList{u"a"_s}
                                    << QStringList{u"a@0+"_s, u"b@1-"_s, u"e@1"_s, u"d@0"_s};
    QTest::addRow("two levels open") << nested << QStringList{u"a"_s, u"b"_s}
                                     << QStringList{u"a@0+"_s, u"b@1+"_s, u"c@2"_s, u"e@1"_s, u"d@0"_s};
    // d is expanded but has no children, and c is expanded but hidden under collapsed a, so
    // neither one changes the rows.
    QTest::addRow("expanded leaf shows no arrow")
        << nested << QStringList{u"d"_s, u"c"_s} << QStringList{u"a@0-"_s, u"d@0"_s};
    // The child comes first in the list, yet it still nests under its parent.
    QTest::addRow("child listed before its parent")
        << std::vector<Collection>{collection("k", "p"), collection("p")} << QStringList{u"p"_s}
        << QStringList{u"p@0+"_s, u"k@1"_s};
    // The parent "gone" is not in the list, so o becomes a root after a, in list order.
    QTest::addRow("orphan stands at the top")
        << std::vector<Collection>{collection("a"), collection("o", "gone")} << QStringList{}
        << QStringList{u"a@0"_s, u"o@0"_s};
    // A collection that is its own parent is shown once as a root, with no arrow even though it is
    // expanded.
    QTest::addRow("own parent is itself")
        << std::vector<Collection>{collection("s", "s")} << QStringList{u"s"_s} << QStringList{u"s@0"_s};
    // x comes first in the list and goes on top, with y under it. x is not repeated under y, so y
    // shows no arrow.
    QTest::addRow("ring of two: first in list order on top")
        << std::vector<Collection>{collection("x", "y"), collection("y", "x")} << QStringList{u"x"_s, u"y"_s}
        << QStringList{u"x@0+"_s, u"y@1"_s};
    // Here p's parent is q, q's is s, and s's is p. p is first in the list and goes on top, s is
    // its child, and q is s's child. q's child p is already placed, so q gets no arrow.
    QTest::addRow("ring of three under nothing, beside a root")
        << std::vector<Collection>{collection("r"), collection("p", "q"), collection("q", "s"),
                                   collection("s", "p")}
        << QStringList{u"p"_s, u"q"_s, u"s"_s} << QStringList{u"r@0"_s, u"p@0+"_s, u"s@1+"_s, u"q@2"_s};
    // t hangs off q, so it sits under q at depth 2 once the ring p, q is open.
    QTest::addRow("tail hanging off a ring")
        << std::vector<Collection>{collection("p", "q"), collection("q", "p"), collection("t", "q")}
        << QStringList{u"p"_s, u"q"_s} << QStringList{u"p@0+"_s, u"q@1+"_s, u"t@2"_s};
    // Rows owned by "other" stay flat after the heading: s2 is not nested under s1 even though s1
    // is expanded.
    QTest::addRow("shared collections once, in their own section")
        << std::vector<Collection>{collection("a"), collection("s1", std::nullopt, "other"),
                                   collection("s2", "s1", "other"), collection("b", "a")}
        << QStringList{u"a"_s, u"s1"_s}
        << QStringList{u"a@0+"_s, u"b@1"_s, u"[shared]"_s, u"~s1"_s, u"~s2"_s};
    // Own collection m has a shared parent, so in the user's own tree it stands as a root.
    QTest::addRow("own collection under a shared parent stays visible")
        << std::vector<Collection>{collection("s", std::nullopt, "other"), collection("m", "s")}
        << QStringList{} << QStringList{u"m@0"_s, u"[shared]"_s, u"~s"_s};
}

void TstCollectionTree::treeRows() {
    QFETCH(std::vector<Collection>, collections);
    QFETCH(QStringList, expanded);
    QFETCH(QStringList, rows);
    // The inputs are the list pointer, the user id, the expanded ids and no selection.
    CollectionTreeInputs inputs{&collections, kMe, expanded, std::nullopt};
    QCOMPARE(describe(collectionTreeRows(inputs)), rows);
}

void TstCollectionTree::expandedStateOfHiddenNodesIsKept() {
    const std::vector<Collection> list{collection("a"), collection("b", "a"), collection("c", "b")};
    // b stays expanded while its parent is collapsed, and shows open again with it.
    CollectionTreeInputs inputs{&list, kMe, {u"b"_s}, std::nullopt};
    // With only b expanded, collapsed a hides b and c, but b keeps its expanded state.
    QCOMPARE(describe(collectionTreeRows(inputs)), (QStringList{u"a@0-"_s}));
    inputs.expanded = {u"b"_s, u"a"_s};
    QCOMPARE(describe(collectionTreeRows(inputs)), (QStringList{u"a@0+"_s, u"b@1+"_s, u"c@2"_s}));
}

void TstCollectionTree::selectionMarksOneRow() {
    const std::vector<Collection> list{collection("a"), collection("b", "a"),
                                       collection("s", std::nullopt, "other")};
    // With a open, b is row 1, the only row that may be marked.
    CollectionTreeInputs inputs{&list, kMe, {u"a"_s}, QStringLiteral("b")};
    const auto rows = collectionTreeRows(inputs);
    QCOMPARE(std::count_if(rows.begin(), rows.end(), [](const auto &row) { return row.selected; }), 1);
    QVERIFY(rows[1].selected);
    inputs.selectedId = QStringLiteral("s");
    // The shared section comes last, so selecting shared s marks the final row.
    QVERIFY(collectionTreeRows(inputs).back().selected);
}

void TstCollectionTree::menuRowsAreFullyExpandedWithCounts() {
    const std::vector<Collection> list{collection("a"), collection("b", "a"), collection("c", "b"),
                                       collection("d")};
    // No id is expanded, yet the menu rows come out fully open.
    CollectionTreeInputs inputs{&list, kMe, {}, std::nullopt};
    const QHash<QString, int> counts{{QStringLiteral("a"), 3}, {QStringLiteral("c"), 1}};
    const auto rows = collectionMenuRows(inputs, counts);
    QCOMPARE(describe(rows), (QStringList{u"a@0+"_s, u"b@1+"_s, u"c@2"_s, u"d@0"_s}));
    QList<int> shown;
    for (const auto &row : rows) {
        shown << row.count.value_or(-1);
    }
    // Ids missing from the hash get a count of 0, not an empty optional; otherwise value_or would
    // give -1 here.
    QCOMPARE(shown, (QList<int>{3, 0, 1, 0}));
}

void TstCollectionTree::ownCollectionsDecideTheMenuEmptyState() {
    const std::vector<Collection> onlyShared{collection("s", std::nullopt, "other")};
    QVERIFY(!hasOwnCollections({&onlyShared, kMe, {}, std::nullopt}));
    const std::vector<Collection> ring{collection("x", "y"), collection("y", "x")};
    // A ring with no root still counts as having own collections.
    QVERIFY(hasOwnCollections({&ring, kMe, {}, std::nullopt}));
    const std::vector<Collection> none;
    QVERIFY(!hasOwnCollections({&none, kMe, {}, std::nullopt}));
}

// The panel prepares the tree once per list and reads rows from it for each selection and
// expansion: the rows are those of the list itself, and only writable collections take drops.
void TstCollectionTree::preparedTreeMarksDropTargetsAndServesEverySelection() {
    const std::vector<Collection> list{collection("a"), collection("b", "a"),
                                       collection("s", std::nullopt, "other"),
                                       collection("v", std::nullopt, "other")};
    const std::vector<Collection> writable{list[0], list[1], list[2]}; // "v" is shared for viewing only
    // The index is built once from the list, the user and the writable subset, then serves each
    // selection below.
    const CollectionTreeIndex index(list, kMe, &writable);
    QVERIFY(index.hasOwnCollections());
    for (const QString &selected : {u"a"_s, u"b"_s, u"v"_s}) {
        const CollectionTreeInputs inputs{&list, kMe, {u"a"_s}, selected};
        std::vector<CollectionTreeRow> expected = collectionTreeRows(inputs);
        const std::vector<CollectionTreeRow> rows = index.treeRows({u"a"_s}, selected);
        QCOMPARE(describe(rows), (QStringList{u"a@0+"_s, u"b@1"_s, u"[shared]"_s, u"~s"_s, u"~v"_s}));
        QStringList drops;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].acceptsDrop) {
                drops << rows[i].id;
            }
            // acceptsDrop is copied into the expected rows, so the whole-row comparison checks
            // every other field against collectionTreeRows.
            expected[i].acceptsDrop = rows[i].acceptsDrop;
        }
        // a, b and s are writable, and v is not, so only a, b and s accept drops.
        QCOMPARE(drops, (QStringList{u"a"_s, u"b"_s, u"s"_s}));
        QVERIFY(rows == expected);
    }
    // The menu is fully open, so row 1 is b, carrying its count of 2, and no menu row accepts a
    // drop.
    const std::vector<CollectionTreeRow> menu = index.menuRows({{u"b"_s, 2}}, std::nullopt);
    QVERIFY(std::none_of(menu.begin(), menu.end(), [](const auto &row) { return row.acceptsDrop; }));
    QCOMPARE(menu[1].count, std::optional<int>(2));
}

void TstCollectionTree::iconByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("glyph");
    QTest::addRow("folder") << "folder"
                            << "folder_open";
    QTest::addRow("star") << "star"
                          << "star_border";
    QTest::addRow("bookmark") << "bookmark"
                              << "bookmark_border";
    QTest::addRow("work") << "work"
                          << "work_outline";
    QTest::addRow("code") << "code"
                          << "code";
    QTest::addRow("music") << "music"
                           << "music_note";
    QTest::addRow("movie") << "movie"
                           << "movie";
    QTest::addRow("shopping_cart") << "shopping_cart"
                                   << "shopping_cart";
    QTest::addRow("school") << "school"
                            << "school";
    QTest::addRow("travel") << "travel"
                            << "flight";
    // Unknown names, names in the wrong case and the empty name all fall back to "folder_open", so
    // matching is case-sensitive.
    QTest::addRow("unknown") << "rocket"
                             << "folder_open";
    QTest::addRow("case matters") << "Star"
                                  << "folder_open";
    QTest::addRow("empty") << ""
                           << "folder_open";
}

void TstCollectionTree::iconByName() {
    QFETCH(QString, name);
    QFETCH(QString, glyph);
    QCOMPARE(collectionIconByName(name), glyph);
}

void TstCollectionTree::deepChainDoesNotRecurse() {
    // A chain far deeper than any stack would take if the walk recursed.
    std::vector<Collection> chain;
    QStringList expanded;
    // With all 50,000 expanded, every node shows, and the last sits at depth 49,999.
    const int depth = 50'000;
    for (int i = 0; i < depth; ++i) {
        const std::string id = "n" + std::to_string(i);
        chain.push_back(collection(
            id.c_str(), i == 0 ? std::nullopt : std::optional<std::string>("n" + std::to_string(i - 1))));
        expanded << QString::fromStdString(id);
    }
    const auto rows = collectionTreeRows({&chain, kMe, expanded, std::nullopt});
    QCOMPARE(rows.size(), std::size_t(depth));
    QCOMPARE(rows.back().depth, depth - 1);
}

void TstCollectionTree::modelPatchesRows() {
    CollectionTreeModel model;
    // The tester checks the model's consistency through every setRows, and the spies count what
    // each change sends.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    std::vector<Collection> list{collection("a"), collection("b", "a"), collection("c", "a"),
                                 collection("d")};
    CollectionTreeInputs inputs{&list, kMe, {}, std::nullopt};
    model.setRows(collectionTreeRows(inputs));
    // Collapsed, only roots a and d are shown.
    QCOMPARE(model.rowCount(), 2);

    // Expanding a: its two children come in as one block after it, and a's arrow changes.
    inputs.expanded = {u"a"_s};
    inserts.clear();
    changes.clear();
    model.setRows(collectionTreeRows(inputs));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(inserts.size(), 1);
    // The rowsInserted arguments are the parent, first and last: rows 1 to 2, so b and c go in as
    // one block after a.
    QCOMPARE(inserts[0][1].toInt(), 1);
    QCOMPARE(inserts[0][2].toInt(), 2);
    QCOMPARE(changes.size(), 1);
    // Only row 0 changes data, because a's expanded flag flipped.
    QCOMPARE(changes[0][0].toModelIndex().row(), 0);
    QCOMPARE(model.data(model.index(0), CollectionTreeModel::ExpandedRole).toBool(), true);

    // Renaming d changes one row only.
    list[3].name = "renamed";
    changes.clear();
    inserts.clear();
    model.setRows(collectionTreeRows(inputs));
    QCOMPARE(changes.size(), 1);
    // After the expansion, d sits at row 3.
    QCOMPARE(changes[0][0].toModelIndex().row(), 3);
    QCOMPARE(inserts.size(), 0);
    QCOMPARE(removals.size(), 0);
    QCOMPARE(model.data(model.index(3), CollectionTreeModel::NameRole).toString(), QStringLiteral("renamed"));

    // Collapsing removes the block again.
    inputs.expanded = {};
    model.setRows(collectionTreeRows(inputs));
    // Collapsing sends one removal, and d moves back to row 1.
    QCOMPARE(removals.size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1), CollectionTreeModel::CollectionIdRole).toString(),
             QStringLiteral("d"));
    // No step resets the model. Every change is sent as inserts, removals or data changes.
    QCOMPARE(resets.size(), 0);
}

QTEST_GUILESS_MAIN(TstCollectionTree)
#include "tst_collection_tree.moc"
