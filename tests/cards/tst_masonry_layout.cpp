// The masonry layout: placement in the shortest column, lazy creation within the visible window,
// and rows that come, go, move and change height.

#include "cards/core/masonry_layout.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <memory>

using namespace tavrin;

namespace {

// This role holds a row's height, which the delegate reads as `model.h`.
constexpr int kHeightRole = Qt::UserRole + 1;

class HeightModel : public QStandardItemModel {
public:
    explicit HeightModel(const QList<int> &heights) {
        for (const int h : heights) {
            appendRow(row(h));
        }
    }
    // The item is returned unowned; appendRow or insertRow hands it to the model.
    static QStandardItem *row(int height) {
        auto *item = new QStandardItem;
        item->setData(height, kHeightRole);
        return item;
    }
    QHash<int, QByteArray> roleNames() const override { return {{kHeightRole, "h"}}; }
};

} // namespace

class TstMasonryLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placesInShortestColumn_data();
    void placesInShortestColumn();
    void makesOnlyVisibleItems();
    void followsRowChanges();
    void followsHeightChanges();
    void movedRows();
    void changesBeforeTheNextLayout();

private:
    MasonryLayout *makeLayout(QAbstractItemModel *model, int columns, qreal width, qreal viewport);
    QPointF placeOf(MasonryLayout *layout, int index) const;

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_delegate;
    std::unique_ptr<MasonryLayout> m_layout;
};

// init runs before every test function, so each test gets a fresh engine and delegate. The
// delegate takes its height from `h`, or else from the display text of a string-list model.
void TstMasonryLayout::init() {
    m_engine = std::make_unique<QQmlEngine>();
    m_delegate = std::make_unique<QQmlComponent>(m_engine.get());
    m_delegate->setData("import QtQuick\n"
                        "Item { required property var model; required property int index;"
                        " implicitHeight: model.h !== undefined ? model.h : Number(model.display);"
                        " property int shownIndex: index }",
                        QUrl());
    QVERIFY2(m_delegate->isReady(), qPrintable(m_delegate->errorString()));
}

// The layout goes first since its items come from the delegate, and the engine goes last.
void TstMasonryLayout::cleanup() {
    m_layout.reset();
    m_delegate.reset();
    m_engine.reset();
}

MasonryLayout *TstMasonryLayout::makeLayout(QAbstractItemModel *model, int columns, qreal width,
                                            qreal viewport) {
    // A cache buffer of 0 limits creation to items that intersect the viewport. forceLayout then
    // places items at once instead of waiting for the next layout pass.
    m_layout = std::make_unique<MasonryLayout>();
    m_layout->setWidth(width);
    m_layout->setColumns(columns);
    m_layout->setColumnSpacing(10);
    m_layout->setRowSpacing(10);
    m_layout->setCacheBuffer(0);
    m_layout->setViewportHeight(viewport);
    m_layout->setDelegate(m_delegate.get());
    m_layout->setModel(model);
    m_layout->forceLayout();
    return m_layout.get();
}

QPointF TstMasonryLayout::placeOf(MasonryLayout *layout, int index) const {
    // (-1, -1) marks an index that has no live item.
    const QQuickItem *item = layout->itemAtIndex(index);
    return item ? item->position() : QPointF(-1, -1);
}

// Trace of "two columns", heights 100, 50, 80, 30 with 10-pixel gaps. 100 goes left at y 0 and 50
// right at y 0, leaving column bottoms of 110 and 60. 80 goes right at 60, making the right bottom
// 150, and 30 goes left at 110. Both columns then end at 140 without a trailing gap.
void TstMasonryLayout::placesInShortestColumn_data() {
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QPointF>>("places");
    QTest::addColumn<qreal>("contentHeight");

    // Width 210, gaps 10: columns of 100 at x 0 and 110 (three: 63.33 at 0, 73.33, 146.67).
    QTest::newRow("two columns") << QList<int>{100, 50, 80, 30} << 2
                                 << QList<QPointF>{{0, 0}, {110, 0}, {110, 60}, {0, 110}} << qreal(140);
    // After two 40s both columns end at 50, and the tie places the third item on the left at y 50.
    QTest::newRow("a tie goes to the left column")
        << QList<int>{40, 40, 40} << 2 << QList<QPointF>{{0, 0}, {110, 0}, {0, 50}} << qreal(90);
    // 10, 20 and 30 fill the top of the three columns, and 5 goes to the first column, whose
    // bottom of 10 + 10 = 20 is the lowest.
    QTest::newRow("three columns") << QList<int>{10, 20, 30, 5} << 3
                                   << QList<QPointF>{{0, 0}, {220.0 / 3, 0}, {440.0 / 3, 0}, {0, 20}}
                                   << qreal(30);
    QTest::newRow("one item") << QList<int>{70} << 2 << QList<QPointF>{{0, 0}} << qreal(70);
}

void TstMasonryLayout::placesInShortestColumn() {
    QFETCH(QList<int>, heights);
    QFETCH(int, columns);
    QFETCH(QList<QPointF>, places);
    QFETCH(qreal, contentHeight);

    HeightModel model(heights);
    MasonryLayout *layout = makeLayout(&model, columns, 210, 1000);
    for (int i = 0; i < places.size(); ++i) {
        QCOMPARE(placeOf(layout, i).x(), places[i].x());
        QCOMPARE(placeOf(layout, i).y(), places[i].y());
        // positionOf reports the same y as the item's position.
        QCOMPARE(layout->positionOf(i), places[i].y());
    }
    QCOMPARE(layout->contentHeight(), contentHeight);
}

void TstMasonryLayout::makesOnlyVisibleItems() {
    // There are 500 two-item rows; the content height drops the last gap, giving 49 990.
    HeightModel model(QList<int>(1000, 90)); // rows of 100 with the gap
    MasonryLayout *layout = makeLayout(&model, 2, 210, 450);
    // Five rows of two intersect a 450-pixel window.
    QCOMPARE(layout->liveCount(), 10);
    QVERIFY(layout->itemAtIndex(0));
    QVERIFY(!layout->itemAtIndex(10));
    QCOMPARE(layout->contentHeight(), 500 * 100 - 10);

    // y 20 000 is row 200, so indices 400 and 401 sit at the top of the window, 401 in the right
    // column at x 110.
    layout->setViewportY(20'000);
    layout->forceLayout();
    QVERIFY(!layout->itemAtIndex(0));
    QVERIFY(layout->itemAtIndex(400));
    QCOMPARE(placeOf(layout, 401), QPointF(110, 20'000));
    QCOMPARE(layout->itemAtIndex(401)->property("shownIndex").toInt(), 401);
    // At most twelve items stay live, so the items from the top were released.
    QVERIFY(layout->liveCount() <= 12);

    // Items that left the window come back where they were.
    layout->setViewportY(0);
    layout->forceLayout();
    // Index 3 sits in row 1 of the right column.
    QCOMPARE(placeOf(layout, 3), QPointF(110, 100));
}

void TstMasonryLayout::followsRowChanges() {
    HeightModel model({100, 50, 80, 30});
    MasonryLayout *layout = makeLayout(&model, 2, 210, 1000);

    // After removing the 50, the 80 starts the right column, and the 30 follows it there at 90
    // because 90 is below the left column's 110.
    model.removeRow(1);
    layout->forceLayout();
    QCOMPARE(layout->count(), 3);
    // 100, 80, 30: the second item now starts the right column.
    QCOMPARE(placeOf(layout, 1), QPointF(110, 0));
    QCOMPARE(placeOf(layout, 2), QPointF(110, 90));
    // The delegate's index follows the removal, from 3 to 2.
    QCOMPARE(layout->itemAtIndex(2)->property("shownIndex").toInt(), 2);

    model.insertRow(0, HeightModel::row(20));
    layout->forceLayout();
    QCOMPARE(layout->count(), 4);
    // 20, 100, 80, 30
    QCOMPARE(placeOf(layout, 0), QPointF(0, 0));
    QCOMPARE(placeOf(layout, 1), QPointF(110, 0));
    // The 80 goes left at 30, under the 20, because 30 is below the right column's 110. That
    // leaves the left column at 120 and the 30 right at 110.
    QCOMPARE(placeOf(layout, 2), QPointF(0, 30));
    QCOMPARE(placeOf(layout, 3), QPointF(110, 110));
    QCOMPARE(layout->itemAtIndex(3)->property("shownIndex").toInt(), 3);

    // Clearing the model drops count, live items and content height to zero.
    model.clear();
    layout->forceLayout();
    QCOMPARE(layout->count(), 0);
    QCOMPARE(layout->liveCount(), 0);
    QCOMPARE(layout->contentHeight(), 0);
}

void TstMasonryLayout::followsHeightChanges() {
    HeightModel model({100, 50, 80});
    MasonryLayout *layout = makeLayout(&model, 2, 210, 1000);
    // With 100 and 50 on top, 80 goes right at 60.
    QCOMPARE(placeOf(layout, 2), QPointF(110, 60));

    // The second item grows past the first: the third goes left.
    model.item(1)->setData(200, kHeightRole);
    layout->forceLayout();
    // The item's height follows the model data. Bottoms are now 110 left and 210 right, so the
    // third item moves left to 110.
    QCOMPARE(layout->itemAtIndex(1)->height(), 200);
    QCOMPARE(placeOf(layout, 2), QPointF(0, 110));
}

void TstMasonryLayout::movedRows() {
    // Heights as texts: this model can move rows.
    QStringListModel model(QStringList{u"10"_qs, u"20"_qs, u"30"_qs, u"40"_qs, u"50"_qs});
    // A single column 100 wide stacks items, so each y is the sum of the heights and gaps above
    // it.
    MasonryLayout *layout = makeLayout(&model, 1, 100, 1000);
    QQuickItem *first = layout->itemAtIndex(0);

    // The first row to the end: 20, 30, 40, 50, 10, the same item following its row.
    QVERIFY(model.moveRow(QModelIndex(), 0, QModelIndex(), 5));
    layout->forceLayout();
    // The layout keeps the same item object for the moved row instead of creating a new one, and
    // updates its index.
    QCOMPARE(layout->itemAtIndex(4), first);
    QCOMPARE(first->property("shownIndex").toInt(), 4);
    QCOMPARE(placeOf(layout, 4), QPointF(0, 20 + 30 + 40 + 50 + 4 * 10));
    QCOMPARE(placeOf(layout, 0), QPointF(0, 0));
    QCOMPARE(layout->itemAtIndex(0)->height(), 20);

    // And back up to the second place.
    QVERIFY(model.moveRow(QModelIndex(), 4, QModelIndex(), 1));
    layout->forceLayout();
    QCOMPARE(layout->itemAtIndex(1), first);
    QCOMPARE(placeOf(layout, 1), QPointF(0, 30));
}

void TstMasonryLayout::changesBeforeTheNextLayout() {
    // A new column count and rows that come and go before the layout runs again (a window that
    // narrows while a page of cards arrives).
    HeightModel model(QList<int>(10, 40));
    MasonryLayout *layout = makeLayout(&model, 2, 210, 1000);
    layout->setColumns(3);
    model.removeRows(0, 4);
    model.insertRow(1, HeightModel::row(70));
    layout->setColumns(1);
    model.appendRow(HeightModel::row(10));
    layout->forceLayout();
    QCOMPARE(layout->count(), 8);
    QCOMPARE(placeOf(layout, 1), QPointF(0, 50));
    QCOMPARE(placeOf(layout, 2), QPointF(0, 130));
    QCOMPARE(layout->contentHeight(), 6 * 50 + 80 + 10);
}

// QTEST_MAIN rather than the GUI-less variant, since the layout creates Qt Quick items.
QTEST_MAIN(TstMasonryLayout)
#include "tst_masonry_layout.moc"
