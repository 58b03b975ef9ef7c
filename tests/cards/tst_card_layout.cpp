/*
 * Tests the pure layout helpers of the card views, one table per helper. Each `_data` slot lists
 * rows, and its paired slot fetches one row and compares the helper's result with the expected
 * value. The helpers covered are the grid column count for a width, the layout key for a view mode
 * and reorder flag, the two-way mapping between a drag's reported drop index and its final place,
 * the near-end check on scroll offset, and which tile controls a card shows in a context.
 */
#include "cards/core/card_layout.h"
#include "cards/core/card_tile_actions.h"

#include <QTest>

using namespace tavrin;

class TstCardLayout : public QObject {
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void layoutKey_data();
    void layoutKey();
    void reorderIndices_data();
    void reorderIndices();
    void nearEnd_data();
    void nearEnd();
    void tileActions_data();
    void tileActions();
};

void TstCardLayout::columns_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");

    // Widths below 600 give two columns, widths from 600 up to 900 give three, and widths from 900
    // on give four. 599.5 still gives 2, so a fractional width is never rounded up into the next
    // step.
    QTest::newRow("320") << 320.0 << 2;
    QTest::newRow("599") << 599.0 << 2;
    QTest::newRow("599.5") << 599.5 << 2;
    QTest::newRow("600") << 600.0 << 3;
    QTest::newRow("899") << 899.0 << 3;
    QTest::newRow("900") << 900.0 << 4;
    QTest::newRow("2560") << 2560.0 << 4;
}

void TstCardLayout::columns() {
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(cardGridColumns(width), columns);
}

void TstCardLayout::layoutKey_data() {
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<bool>("reorderable");
    QTest::addColumn<QString>("key");

    QTest::newRow("list") << ViewMode::list << false << "list";
    // Only the list mode has a reorder variant. The grid and headlines rows pass true and still
    // get their plain key.
    QTest::newRow("list with reorder") << ViewMode::list << true << "list-reorder";
    QTest::newRow("grid ignores reorder") << ViewMode::grid << true << "grid";
    QTest::newRow("masonry") << ViewMode::masonry << false << "masonry";
    QTest::newRow("headlines ignore reorder") << ViewMode::headlines << true << "headlines";
}

void TstCardLayout::layoutKey() {
    QFETCH(ViewMode, mode);
    QFETCH(bool, reorderable);
    QFETCH(QString, key);
    QCOMPARE(cardLayoutKey(mode, reorderable), key);
}

void TstCardLayout::reorderIndices_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // place in the list after the move
    QTest::addColumn<int>("reported");

    // A move down reports one more than its final place: 0 to 1 reports 2, and 0 to 4 out of five
    // reports 5. A move up reports the final place itself. A drop where the card started reports
    // its own index.
    QTest::newRow("first one place down") << 0 << 1 << 2;
    QTest::newRow("first after the last of 5") << 0 << 4 << 5;
    QTest::newRow("last to the top") << 4 << 0 << 0;
    QTest::newRow("one place up") << 3 << 2 << 2;
    QTest::newRow("dropped where it was") << 2 << 2 << 2;
}

void TstCardLayout::reorderIndices() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, reported);
    // Both directions are checked on every row, so reorderTargetIndex must exactly undo
    // reorderDropIndex.
    QCOMPARE(reorderDropIndex(from, to), reported);
    QCOMPARE(reorderTargetIndex(from, reported), to);
}

void TstCardLayout::nearEnd_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("maxExtent");
    QTest::addColumn<bool>("near");

    // Near means at most 400 left between offset and maxExtent. 4599 of 5000 leaves 401, which is
    // false; 4600 leaves 400, which is true. Overscroll and an extent of 400 or less count as near
    // from the very top.
    QTest::newRow("top of a long list") << 0.0 << 5000.0 << false;
    QTest::newRow("401 from the end") << 4599.0 << 5000.0 << false;
    QTest::newRow("400 from the end") << 4600.0 << 5000.0 << true;
    QTest::newRow("at the end") << 5000.0 << 5000.0 << true;
    QTest::newRow("overscrolled") << 5100.0 << 5000.0 << true;
    QTest::newRow("content shorter than the view") << 0.0 << 0.0 << true;
    QTest::newRow("list just taller than 400") << 0.0 << 399.0 << true;
}

void TstCardLayout::nearEnd() {
    QFETCH(double, offset);
    QFETCH(double, maxExtent);
    QFETCH(bool, near);
    QCOMPARE(isNearListEnd(offset, maxExtent), near);
}

void TstCardLayout::tileActions_data() {
    QTest::addColumn<TileContext>("context");
    QTest::addColumn<TileActions>("expected");

    // Every capability is on and the card is a favourite, not in selection mode and not hovered.
    // Each row starts from a changed copy of this context.
    const TileContext all{.canEdit = true,
                          .hasFavoriteAction = true,
                          .hasEditAction = true,
                          .hasDeleteAction = true,
                          .isFavorite = true,
                          .selectionMode = false,
                          .hovered = false};
    // The context is taken by value, so each change edits a copy and `all` stays the same for the
    // next row.
    auto with = [](TileContext c, auto change) {
        change(c);
        return c;
    };

    QTest::newRow("editable, not hovered")
        << all << TileActions{.starButton = true, .swipe = true, .drag = true};
    QTest::newRow("editable, hovered")
        << with(all, [](TileContext &c) { c.hovered = true; })
        << TileActions{
               .starButton = true, .editButton = true, .deleteButton = true, .swipe = true, .drag = true};
    // Without canEdit, a favourite shows only the plain star and any other card shows nothing,
    // even when hovered.
    QTest::newRow("read-only favourite: plain star, nothing else") << with(all, [](TileContext &c) {
        c.canEdit = false;
        c.hovered = true;
    }) << TileActions{.plainStar = true};
    QTest::newRow("read-only other card: nothing") << with(all, [](TileContext &c) {
        c.canEdit = false;
        c.isFavorite = false;
        c.hovered = true;
    }) << TileActions{};
    // Selection mode drops swipe, drag and the hover buttons for the selection mark, but keeps the
    // star button.
    QTest::newRow("selection mode: star and mark, no row actions") << with(all, [](TileContext &c) {
        c.selectionMode = true;
        c.hovered = true;
    }) << TileActions{.starButton = true, .selectionMark = true};
    QTest::newRow("no favourite callback: plain star for a favourite")
        << with(all, [](TileContext &c) { c.hasFavoriteAction = false; })
        << TileActions{.plainStar = true, .swipe = true, .drag = true};
    QTest::newRow("delete only, hovered") << with(all, [](TileContext &c) {
        c.hasEditAction = false;
        c.hovered = true;
    }) << TileActions{.starButton = true, .deleteButton = true, .swipe = true, .drag = true};
    // Swipe and drag need an edit or a delete action. The delete-only row keeps them, and this
    // row, which has neither, loses them.
    QTest::newRow("favourite only: no swipe, no drag, no hover actions") << with(all, [](TileContext &c) {
        c.hasEditAction = false;
        c.hasDeleteAction = false;
        c.hovered = true;
    }) << TileActions{.starButton = true};
}

void TstCardLayout::tileActions() {
    QFETCH(TileContext, context);
    QFETCH(TileActions, expected);
    // The flags are compared one at a time, so a failure names the exact flag that differs.
    const TileActions actual = tavrin::tileActions(context);
    QCOMPARE(actual.starButton, expected.starButton);
    QCOMPARE(actual.plainStar, expected.plainStar);
    QCOMPARE(actual.editButton, expected.editButton);
    QCOMPARE(actual.deleteButton, expected.deleteButton);
    QCOMPARE(actual.swipe, expected.swipe);
    QCOMPARE(actual.drag, expected.drag);
    QCOMPARE(actual.selectionMark, expected.selectionMark);
}

// No GUI application is created; the helpers are plain functions.
QTEST_GUILESS_MAIN(TstCardLayout)
#include "tst_card_layout.moc"
