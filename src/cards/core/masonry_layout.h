#pragma once

// Lays out the rows of a list model as a masonry grid: each item goes, in model order, to the
// column whose bottom is highest, at the item's natural height. Only the items that intersect the
// visible window (plus a cache margin) exist; an item leaving it goes back to a small pool and its
// height is remembered, so that scrolling back places it where it was.
//
// Placement is incremental: items are placed in order only as far as the window reaches, and each
// remembers the column bottoms before it, so that a change at one item re-places the items from
// there on without starting over. Because every item starts where the shortest column ends, the
// tops never decrease along the model, which lets a scroll find its first visible item by binary
// search. Scrolling therefore costs the visible items, not the whole list. The content height
// counts the items not placed yet at the average height seen so far.
//
// The layout scrolls inside a Flickable: bind viewportY/viewportHeight to the part of the layout
// that is shown and the Flickable's contentHeight to contentHeight.

#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <functional>
#include <unordered_map>
#include <vector>

class QQmlPropertyMap;

namespace tavrin {

class MasonryLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Made with the required properties `model` (the row's roles, updated when the row changes)
    // and `index`, when the delegate declares them.
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(qreal columnSpacing READ columnSpacing WRITE setColumnSpacing NOTIFY columnSpacingChanged)
    Q_PROPERTY(qreal rowSpacing READ rowSpacing WRITE setRowSpacing NOTIFY rowSpacingChanged)
    Q_PROPERTY(qreal viewportY READ viewportY WRITE setViewportY NOTIFY viewportChanged)
    Q_PROPERTY(qreal viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportChanged)
    Q_PROPERTY(qreal cacheBuffer READ cacheBuffer WRITE setCacheBuffer NOTIFY cacheBufferChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Items that exist right now (visible or in the cache margin), not counting the pool.
    Q_PROPERTY(int liveCount READ liveCount NOTIFY liveCountChanged)

public:
    explicit MasonryLayout(QQuickItem *parent = nullptr);
    ~MasonryLayout() override;

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    int columns() const noexcept { return m_columns; }
    void setColumns(int columns);
    qreal columnSpacing() const noexcept { return m_columnSpacing; }
    void setColumnSpacing(qreal spacing);
    qreal rowSpacing() const noexcept { return m_rowSpacing; }
    void setRowSpacing(qreal spacing);
    qreal viewportY() const noexcept { return m_viewportY; }
    void setViewportY(qreal y);
    qreal viewportHeight() const noexcept { return m_viewportHeight; }
    void setViewportHeight(qreal height);
    qreal cacheBuffer() const noexcept { return m_cacheBuffer; }
    void setCacheBuffer(qreal buffer);
    qreal contentHeight() const noexcept { return m_contentHeight; }
    int count() const noexcept { return static_cast<int>(m_slots.size()); }
    int liveCount() const noexcept { return static_cast<int>(m_live.size()); }

    // The item of a row when it exists, else null.
    Q_INVOKABLE QQuickItem *itemAtIndex(int index) const;
    // The top of a row in the layout (estimated for rows never shown), or -1.
    Q_INVOKABLE qreal positionOf(int index) const;
    // Lays out now instead of before the next frame (for tests and for scrolling to a row).
    Q_INVOKABLE void forceLayout();

signals:
    void modelChanged();
    void delegateChanged();
    void columnsChanged();
    void columnSpacingChanged();
    void rowSpacingChanged();
    void viewportChanged();
    void cacheBufferChanged();
    void contentHeightChanged();
    void countChanged();
    void liveCountChanged();

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    struct Slot {
        qreal height = -1; // < 0: never measured
        qreal y = 0;
        int column = 0;
    };
    struct Entry {
        QQuickItem *item = nullptr; // child of the layout
        QQmlPropertyMap *roles = nullptr;
    };

    void relayout();
    void resetAll();
    // Forgets every measured height (the width changed) and every placement.
    void forgetHeights();
    // Placements from `index` on are no longer valid.
    void invalidateFrom(int index);
    // Places the next unplaced item below the shortest column.
    void placeNext(qreal estimate);
    void setMeasuredHeight(Slot &slot, qreal height);
    qreal estimatedHeight() const;
    Entry acquire(int index);
    void release(Entry entry);
    void fillRoles(QQmlPropertyMap *roles, int row) const;
    void setIndex(const Entry &entry, int index) const;
    void remap(const std::function<int(int)> &newIndexOf);
    void scheduleLayout();
    qreal columnWidth() const;
    void updateContentHeight(qreal estimate);

    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onRowsMoved(const QModelIndex &parent, int start, int end, const QModelIndex &destination, int row);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QPointer<QAbstractItemModel> m_model;
    QPointer<QQmlComponent> m_delegate;
    QList<QMetaObject::Connection> m_modelConnections;
    QHash<int, QByteArray> m_roleNames;
    int m_columns = 2;
    qreal m_columnSpacing = 0;
    qreal m_rowSpacing = 0;
    qreal m_viewportY = 0;
    qreal m_viewportHeight = 0;
    qreal m_cacheBuffer = 320;
    qreal m_contentHeight = 0;
    bool m_delegateHasModel = false;
    bool m_delegateHasIndex = false;
    std::vector<Slot> m_slots;
    // The column bottoms before each placed item (m_columns per item), and after the last one.
    std::vector<qreal> m_bottomsBefore;
    std::vector<qreal> m_bottoms;
    int m_placed = 0;
    qreal m_measuredSum = 0;
    int m_measuredCount = 0;
    // No placed item is taller: how far above the window a visible item may start.
    qreal m_tallest = 0;
    qreal m_laidOutWidth = -1;
    std::unordered_map<int, Entry> m_live;
    std::vector<Entry> m_pool;
};

} // namespace tavrin
