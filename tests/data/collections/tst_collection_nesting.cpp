// The collections in the side panel's order for the pickers: children under their parent, with
// their depth, and nothing lost to a parent that is missing or to a cycle of parents.

#include "data/collections/collection_nesting.h"

#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

class TstCollectionNesting : public QObject {
    Q_OBJECT

private slots:
    void treeOrder_data();
    void treeOrder();
    void deepChainIsDrawnAtTheDeepestDepth();
};

// "id" or "id<parent" per collection, in list order; the result as "id" with one '>' per level.
void TstCollectionNesting::treeOrder_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("flat keeps the list order")
        << QStringList{u"b"_s, u"a"_s, u"c"_s} << QStringList{u"b"_s, u"a"_s, u"c"_s};
    QTest::addRow("children follow their parent in list order")
        << QStringList{u"a"_s, u"x<b"_s, u"b"_s, u"y<a"_s, u"z<a"_s, u"w<y"_s}
        << QStringList{u"a"_s, u">y"_s, u">>w"_s, u">z"_s, u"b"_s, u">x"_s};
    QTest::addRow("a parent missing from the list: top level")
        << QStringList{u"a<gone"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("own parent: top level") << QStringList{u"a<a"_s, u"b<a"_s} << QStringList{u"a"_s, u">b"_s};
    QTest::addRow("a cycle of parents is kept")
        << QStringList{u"r"_s, u"a<b"_s, u"b<a"_s} << QStringList{u"r"_s, u"a"_s, u">b"_s};
    QTest::addRow("empty") << QStringList{} << QStringList{};
}

void TstCollectionNesting::treeOrder() {
    QFETCH(QStringList, list);
    QFETCH(QStringList, expected);
    std::vector<Collection> collections;
    for (const QString &entry : list) {
        Collection collection;
        collection.id = entry.section(u'<', 0, 0).toStdString();
        collection.name = collection.id;
        if (entry.contains(u'<')) {
            collection.parentId = entry.section(u'<', 1, 1).toStdString();
        }
        collections.push_back(collection);
    }
    QStringList shown;
    for (const NestedCollection &row : collectionsInTreeOrder(collections)) {
        shown << QString(row.depth, u'>') + QString::fromStdString(row.collection->id);
    }
    QCOMPARE(shown, expected);
}

void TstCollectionNesting::deepChainIsDrawnAtTheDeepestDepth() {
    // 5,000 levels: no recursion, every collection once, depth capped.
    std::vector<Collection> chain(5000);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        chain[i].id = std::to_string(i);
        if (i > 0) {
            chain[i].parentId = std::to_string(i - 1);
        }
    }
    const std::vector<NestedCollection> rows = collectionsInTreeOrder(chain);
    QCOMPARE(rows.size(), chain.size());
    QCOMPARE(rows.back().collection->id, std::string("4999"));
    QCOMPARE(rows.back().depth, kMaxDrawnCollectionDepth);
    QCOMPARE(rows[3].depth, 3);
}

QTEST_GUILESS_MAIN(TstCollectionNesting)
#include "tst_collection_nesting.moc"
