/*
 * Places model rows in columns by always adding the next row under the currently shortest column,
 * and makes delegate items only for rows near the viewport. Setters and model signals only
 * invalidate state and call scheduleLayout; the work happens in relayout, run from updatePolish or
 * forceLayout. m_slots holds each row's height, top and column; m_placed counts how many of them
 * hold a valid placement. m_bottomsBefore saves the column bottoms before each placed row so
 * invalidateFrom can rewind to any row. Items move between m_live (keyed by row), a bounded pool,
 * and deletion.
 */
#include "cards/core/masonry_layout.h"

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <algorithm>
#include <functional>
#include <numeric>

namespace tavrin {

namespace {

// Items kept for reuse beyond those shown: enough for a screenful of a fast fling.
constexpr std::size_t kPoolLimit = 24;

} // namespace

MasonryLayout::MasonryLayout(QQuickItem *parent)
    : QQuickItem(parent) {
    // The layout draws nothing itself; only its child delegate items render.
    setFlag(ItemHasContents, false);
}

MasonryLayout::~MasonryLayout() {
    // Cut here so that no model signal reaches MasonryLayout's slots while its members are being
    // destroyed.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections)) {
        disconnect(connection);
    }
}

void MasonryLayout::setModel(QAbstractItemModel *model) {
    if (model == m_model) {
        return;
    }
    // Dropping the old model's connections first keeps its later signals from acting on the new
    // model's rows.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections)) {
        disconnect(connection);
    }
    m_modelConnections.clear();
    m_model = model;
    if (m_model) {
        // layoutChanged is treated as a full reset, since it gives no mapping from old rows to
        // new. The model's destruction also clears every item.
        m_modelConnections = {
            connect(m_model, &QAbstractItemModel::rowsInserted, this, &MasonryLayout::onRowsInserted),
            connect(m_model, &QAbstractItemModel::rowsRemoved, this, &MasonryLayout::onRowsRemoved),
            connect(m_model, &QAbstractItemModel::rowsMoved, this, &MasonryLayout::onRowsMoved),
            connect(m_model, &QAbstractItemModel::dataChanged, this, &MasonryLayout::onDataChanged),
            connect(m_model, &QAbstractItemModel::modelReset, this, &MasonryLayout::resetAll),
            connect(m_model, &QAbstractItemModel::layoutChanged, this, &MasonryLayout::resetAll),
            connect(m_model, &QObject::destroyed, this, &MasonryLayout::resetAll),
        };
    }
    // A null model also resets, deleting every item and leaving zero rows.
    resetAll();
    emit modelChanged();
}

void MasonryLayout::setDelegate(QQmlComponent *delegate) {
    if (delegate == m_delegate) {
        return;
    }
    m_delegate = delegate;
    resetAll();
    emit delegateChanged();
}

void MasonryLayout::setColumns(int columns) {
    // Zero and negative counts become one column, which also keeps columnWidth from dividing by
    // zero.
    columns = std::max(1, columns);
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    // Every placement (and the bottoms kept per item, one per column) starts afresh.
    forgetHeights();
    scheduleLayout();
    emit columnsChanged();
}

void MasonryLayout::setColumnSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing, m_columnSpacing)) {
        return;
    }
    m_columnSpacing = spacing;
    // Column spacing changes the column width and so every measured height, hence forgetHeights
    // rather than invalidateFrom.
    forgetHeights();
    scheduleLayout();
    emit columnSpacingChanged();
}

void MasonryLayout::setRowSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing, m_rowSpacing)) {
        return;
    }
    m_rowSpacing = spacing;
    // Row spacing moves tops but not widths, so measured heights are kept and only placement
    // starts over.
    invalidateFrom(0);
    scheduleLayout();
    emit rowSpacingChanged();
}

void MasonryLayout::setViewportY(qreal y) {
    if (y == m_viewportY) {
        return;
    }
    m_viewportY = y;
    // Scrolling keeps every placement. relayout only finds the new window and places further rows
    // when the window reaches past m_placed.
    scheduleLayout();
    emit viewportChanged();
}

void MasonryLayout::setViewportHeight(qreal height) {
    if (height == m_viewportHeight) {
        return;
    }
    m_viewportHeight = height;
    scheduleLayout();
    emit viewportChanged();
}

void MasonryLayout::setCacheBuffer(qreal buffer) {
    if (buffer == m_cacheBuffer) {
        return;
    }
    // A negative buffer is stored as zero, so the window never shrinks inside the viewport.
    m_cacheBuffer = std::max<qreal>(0, buffer);
    scheduleLayout();
    emit cacheBufferChanged();
}

// Only rows in the current window have an entry; pooled items are not found.
QQuickItem *MasonryLayout::itemAtIndex(int index) const {
    const auto found = m_live.find(index);
    return found == m_live.end() ? nullptr : found->second.item;
}

qreal MasonryLayout::positionOf(int index) const {
    // Rows at or past m_placed get -1 even when an old y remains in their slot.
    return index >= 0 && index < m_placed ? m_slots[static_cast<std::size_t>(index)].y : -1;
}

void MasonryLayout::forceLayout() {
    relayout();
}

void MasonryLayout::updatePolish() {
    // Runs once before the next frame however many times polish was requested, so a burst of
    // changes costs one layout.
    relayout();
}

void MasonryLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only width matters here: it sets the column width, while the viewport properties decide what
    // is shown.
    if (newGeometry.width() != oldGeometry.width()) {
        scheduleLayout();
    }
}

void MasonryLayout::componentComplete() {
    QQuickItem::componentComplete();
    scheduleLayout();
}

void MasonryLayout::scheduleLayout() {
    // Before completion, properties may still be arriving; componentComplete schedules the first
    // layout instead.
    if (isComponentComplete()) {
        polish();
    }
}

qreal MasonryLayout::columnWidth() const {
    // E.g. width 400, 2 columns, spacing 16: (400 - 16) / 2 = 192. A width too narrow for the
    // spacing gives 0, and then relayout makes nothing.
    return std::max<qreal>(0, (width() - (m_columns - 1) * m_columnSpacing) / m_columns);
}

// With a 192-wide column and nothing measured yet, the estimate is 192 / 1.6 + 90 = 210.
qreal MasonryLayout::estimatedHeight() const {
    // Unseen items count as the average seen so far, or as a cover-and-two-lines card before any
    // was seen.
    return m_measuredCount > 0 ? m_measuredSum / m_measuredCount : columnWidth() / 1.6 + 90;
}

void MasonryLayout::setMeasuredHeight(Slot &slot, qreal height) {
    // A first measurement adds to the count; a re-measure only replaces its share of the sum, so
    // the average stays over distinct rows.
    if (slot.height < 0) {
        ++m_measuredCount;
        m_measuredSum += height;
    } else {
        m_measuredSum += height - slot.height;
    }
    slot.height = height;
}

void MasonryLayout::forgetHeights() {
    for (Slot &slot : m_slots) {
        slot.height = -1;
    }
    m_measuredSum = 0;
    m_measuredCount = 0;
    // m_tallest is reset only here; elsewhere it only grows in placeNext.
    m_tallest = 0;
    m_placed = 0;
    // Keeps m_columns saved bottoms per slot, the size invalidateFrom and placeNext assert.
    m_bottomsBefore.assign(m_slots.size() * static_cast<std::size_t>(m_columns), 0.0);
    m_bottoms.assign(static_cast<std::size_t>(m_columns), 0.0);
}

void MasonryLayout::invalidateFrom(int index) {
    Q_ASSERT(m_bottomsBefore.size() == m_slots.size() * static_cast<std::size_t>(m_columns));
    index = std::max(0, index);
    // A row that is not placed yet has nothing to undo.
    if (index >= m_placed) {
        return;
    }
    m_placed = index;
    const auto columns = static_cast<std::size_t>(m_columns);
    if (index == 0) {
        m_bottoms.assign(columns, 0.0);
    } else {
        // Restores the bottoms saved when row `index` was placed, so placing resumes as if the
        // later rows had never been placed. With 2 columns, row 3's saved bottoms are entries 6
        // and 7.
        const auto first = m_bottomsBefore.begin() + static_cast<std::ptrdiff_t>(index * columns);
        m_bottoms.assign(first, first + static_cast<std::ptrdiff_t>(columns));
    }
}

// E.g. 2 columns, bottoms {0, 0}, row spacing 8, heights 200 and 150. Row 0 goes to column 0 at y
// 0, giving bottoms {208, 0}. Row 1 goes to column 1 at y 0, giving {208, 158}. Row 2 then goes to
// column 1 at y 158.
void MasonryLayout::placeNext(qreal estimate) {
    Q_ASSERT(m_bottomsBefore.size() == m_slots.size() * static_cast<std::size_t>(m_columns));
    const auto columns = static_cast<std::size_t>(m_columns);
    const auto index = static_cast<std::size_t>(m_placed);
    // Saved before this row changes the bottoms, so invalidateFrom can later rewind to exactly
    // this point.
    std::copy(m_bottoms.begin(), m_bottoms.end(),
              m_bottomsBefore.begin() + static_cast<std::ptrdiff_t>(index * columns));
    Slot &slot = m_slots[index];
    // min_element returns the first of equal minima, so ties go to the leftmost column.
    const auto shortest = std::min_element(m_bottoms.begin(), m_bottoms.end());
    slot.column = static_cast<int>(shortest - m_bottoms.begin());
    slot.y = *shortest;
    // Unmeasured rows are placed at the estimate and re-placed once relayout measures them.
    const qreal height = slot.height >= 0 ? slot.height : estimate;
    m_tallest = std::max(m_tallest, height);
    *shortest = slot.y + height + m_rowSpacing;
    ++m_placed;
}

void MasonryLayout::relayout() {
    const qreal cellWidth = columnWidth();
    // The size check also covers the first run, before m_bottoms has ever been sized.
    if (cellWidth != m_laidOutWidth || m_bottoms.size() != static_cast<std::size_t>(m_columns)) {
        // Another width wraps the texts differently: every height is to be measured again.
        m_laidOutWidth = cellWidth;
        forgetHeights();
    }
    // E.g. viewportY 1000, height 800 and buffer 320 give a window from 680 to 2120.
    const qreal top = m_viewportY - m_cacheBuffer;
    const qreal bottom = m_viewportY + m_viewportHeight + m_cacheBuffer;
    // Without these, nothing is made, and the release loop below empties m_live.
    const bool canMake = m_delegate && m_model && cellWidth > 0 && m_viewportHeight > 0;

    std::unordered_map<int, Entry> kept;
    if (canMake) {
        // The first placed item that may reach into the window: tops never decrease.
        const auto begin = m_slots.begin();
        // Starting from top - m_tallest: no placed row is taller than m_tallest, so a row whose
        // top lies above that cannot reach the window.
        const auto first = std::lower_bound(begin, begin + m_placed, top - m_tallest,
                                            [](const Slot &slot, qreal y) { return slot.y < y; });
        for (int i = static_cast<int>(first - begin); i < count(); ++i) {
            // Rows past m_placed are placed on demand, only as far as the window reaches.
            if (i >= m_placed) {
                placeNext(estimatedHeight());
            }
            Slot &slot = m_slots[static_cast<std::size_t>(i)];
            // Since tops never decrease, the first row below the window ends the loop.
            if (slot.y >= bottom) {
                break;
            }
            const qreal assumed = slot.height >= 0 ? slot.height : estimatedHeight();
            // Rows above the window are skipped here; if they were live, the release loop below
            // frees their items.
            if (slot.y + assumed <= top) {
                continue;
            }
            Entry entry;
            // A live row keeps its item; taking it out of m_live leaves there only the rows that
            // have left the window.
            if (const auto live = m_live.find(i); live != m_live.end()) {
                entry = live->second;
                m_live.erase(live);
            } else {
                entry = acquire(i);
            }
            if (!entry.item) {
                // acquire gives no item when the delegate is not ready or makes no QQuickItem; the
                // row is then shown without one.
                continue;
            }
            // Width is set before implicitHeight is read, so wrapped text gives the height for
            // this column width.
            entry.item->setWidth(cellWidth);
            const qreal height = entry.item->implicitHeight();
            if (slot.height != height) {
                // Measured for the first time or grown: the items after it move.
                setMeasuredHeight(slot, height);
                // Rewinding to this row and placing it again keeps its column and top but with the
                // real height; rows after it are re-placed as the loop reaches them.
                invalidateFrom(i);
                placeNext(estimatedHeight());
            }
            entry.item->setHeight(height);
            // E.g. column 1 with 192-wide columns and spacing 16 starts at x 208.
            entry.item->setPosition(QPointF(slot.column * (cellWidth + m_columnSpacing), slot.y));
            kept.emplace(i, entry);
        }
    }
    // Whatever remains in m_live was not visited in the window: it goes to the pool or is deleted.
    for (auto &[index, entry] : m_live) {
        release(entry);
    }
    const int liveBefore = liveCount();
    m_live = std::move(kept);
    if (liveBefore != liveCount()) {
        emit liveCountChanged();
    }
    // Computed after placement, so this pass's new measurements feed the average.
    updateContentHeight(estimatedHeight());
}

void MasonryLayout::updateContentHeight(qreal estimate) {
    qreal height = 0;
    if (count() > 0 && !m_bottoms.empty()) {
        // The items not placed yet spread evenly over the columns at the average height.
        const qreal placedSum = std::accumulate(m_bottoms.begin(), m_bottoms.end(), 0.0);
        const qreal rest = (count() - m_placed) * (estimate + m_rowSpacing);
        const qreal tallest = *std::max_element(m_bottoms.begin(), m_bottoms.end());
        // The max keeps the height at least that of the tallest placed column; one row spacing is
        // taken off because no row follows the last. E.g. bottoms 1000 and 800, 10 rows left,
        // estimate 210, spacing 10: (1800 + 2200) / 2 = 2000, minus 10 gives 1990.
        height = std::max(tallest, (placedSum + rest) / m_columns) - m_rowSpacing;
    }
    if (height != m_contentHeight) {
        m_contentHeight = height;
        // Setting implicitHeight also lets a parent size the layout to its content.
        setImplicitHeight(height);
        emit contentHeightChanged();
    }
}

MasonryLayout::Entry MasonryLayout::acquire(int index) {
    // A pooled item is refilled with the new row's roles and index instead of making a new one.
    if (!m_pool.empty()) {
        Entry entry = m_pool.back();
        m_pool.pop_back();
        fillRoles(entry.roles, index);
        setIndex(entry, index);
        entry.item->setVisible(true);
        return entry;
    }
    // The context falls back from the delegate's creation context to the layout's, then to the
    // engine's root context.
    QQmlContext *context = m_delegate->creationContext();
    if (!context) {
        context = qmlContext(this);
    }
    if (!context && m_delegate->engine()) {
        context = m_delegate->engine()->rootContext();
    }
    if (!context || m_delegate->status() != QQmlComponent::Ready) {
        return {};
    }
    // beginCreate and completeCreate are split so the required properties model and index can be
    // set in between.
    QObject *object = m_delegate->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        if (object) {
            // An object that is not a QQuickItem is completed and discarded, and the row gets no
            // item.
            m_delegate->completeCreate();
            delete object;
        }
        return {};
    }
    // Whether the delegate declares model and index decides which initial properties are given and
    // whether setIndex writes index later.
    m_delegateHasModel = item->metaObject()->indexOfProperty("model") >= 0;
    m_delegateHasIndex = item->metaObject()->indexOfProperty("index") >= 0;
    // The role map is a child of the item, so it goes when the item is deleted.
    auto *roles = new QQmlPropertyMap(item);
    fillRoles(roles, index);
    QVariantMap initial;
    if (m_delegateHasModel) {
        initial.insert(QStringLiteral("model"), QVariant::fromValue<QObject *>(roles));
    }
    if (m_delegateHasIndex) {
        initial.insert(QStringLiteral("index"), index);
    }
    m_delegate->setInitialProperties(item, initial);
    // C++ ownership keeps the QML engine's garbage collector from deleting items held in the pool.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(this);
    item->setParent(this);
    m_delegate->completeCreate();
    // When a delegate's implicit height changes, another layout runs and re-measures the delegate.
    connect(item, &QQuickItem::implicitHeightChanged, this, &MasonryLayout::scheduleLayout);
    return Entry{item, roles};
}

void MasonryLayout::release(Entry entry) {
    if (!entry.item) {
        return;
    }
    // Up to kPoolLimit items wait hidden; any beyond that are deleted later from the event loop.
    if (m_pool.size() < kPoolLimit) {
        entry.item->setVisible(false);
        m_pool.push_back(entry);
    } else {
        entry.item->deleteLater();
    }
}

// Every role in m_roleNames is written, read from column 0 of the row.
void MasonryLayout::fillRoles(QQmlPropertyMap *roles, int row) const {
    if (!m_model || !roles) {
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it) {
        roles->insert(QString::fromUtf8(it.value()), m_model->data(index, it.key()));
    }
}

void MasonryLayout::setIndex(const Entry &entry, int index) const {
    if (entry.item && m_delegateHasIndex) {
        entry.item->setProperty("index", index);
    }
}

// Deletes every item, live and pooled, and rebuilds one empty slot per current model row.
void MasonryLayout::resetAll() {
    for (auto &[index, entry] : m_live) {
        entry.item->deleteLater();
    }
    m_live.clear();
    for (Entry &entry : m_pool) {
        entry.item->deleteLater();
    }
    m_pool.clear();
    // Read before m_slots is resized, so countChanged fires only on a real change.
    const int before = count();
    m_roleNames = m_model ? m_model->roleNames() : QHash<int, QByteArray>{};
    m_slots.assign(m_model ? static_cast<std::size_t>(m_model->rowCount()) : 0, Slot{});
    forgetHeights();
    if (before != count()) {
        emit countChanged();
    }
    emit liveCountChanged();
    scheduleLayout();
}

void MasonryLayout::remap(const std::function<int(int)> &newIndexOf) {
    std::unordered_map<int, Entry> moved;
    for (auto &[index, entry] : m_live) {
        const int to = newIndexOf(index);
        setIndex(entry, to);
        moved.emplace(to, entry);
    }
    m_live = std::move(moved);
}

void MasonryLayout::onRowsInserted(const QModelIndex &parent, int first, int last) {
    if (parent.isValid()) {
        return;
    }
    const int added = last - first + 1;
    // Live rows at or after `first` move down by the rows added; e.g. 2 rows inserted at 5 turn
    // live row 7 into 9.
    remap([=](int i) { return i >= first ? i + added : i; });
    // The bottoms before the old item at `first` are the bottoms before the new ones.
    invalidateFrom(first);
    const auto columns = static_cast<std::ptrdiff_t>(m_columns);
    // Slots and saved bottoms grow by the same rows, keeping m_columns saved bottoms per slot.
    m_slots.insert(m_slots.begin() + first, static_cast<std::size_t>(added), Slot{});
    m_bottomsBefore.insert(m_bottomsBefore.begin() + first * columns,
                           static_cast<std::size_t>(added * columns), 0.0);
    emit countChanged();
    scheduleLayout();
}

void MasonryLayout::onRowsRemoved(const QModelIndex &parent, int first, int last) {
    if (parent.isValid()) {
        return;
    }
    const int removed = last - first + 1;
    // Items of the removed rows are released before remapping, so they cannot collide with rows
    // shifted into their indices.
    for (int i = first; i <= last; ++i) {
        const auto found = m_live.find(i);
        if (found != m_live.end()) {
            release(found->second);
            m_live.erase(found);
        }
    }
    remap([=](int i) { return i > last ? i - removed : i; });
    // Called before the slots shrink, while m_bottomsBefore still matches m_slots as
    // invalidateFrom asserts.
    invalidateFrom(first);
    for (int i = first; i <= last; ++i) {
        const Slot &slot = m_slots[static_cast<std::size_t>(i)];
        // A removed row's measured height leaves the running average.
        if (slot.height >= 0) {
            --m_measuredCount;
            m_measuredSum -= slot.height;
        }
    }
    const auto columns = static_cast<std::ptrdiff_t>(m_columns);
    m_slots.erase(m_slots.begin() + first, m_slots.begin() + last + 1);
    m_bottomsBefore.erase(m_bottomsBefore.begin() + first * columns,
                          m_bottomsBefore.begin() + (last + 1) * columns);
    emit countChanged();
    emit liveCountChanged();
    scheduleLayout();
}

void MasonryLayout::onRowsMoved(const QModelIndex &parent, int start, int end, const QModelIndex &destination,
                                int row) {
    if (parent.isValid() || destination.isValid()) {
        return;
    }
    const int moved = end - start + 1;
    // `row` counts before the moved rows leave, as the model signal reports it.
    const int target = row > end ? row - moved : row;
    // E.g. start 2, end 3, row 6: target 4, and rows 2, 3, 4, 5, 6 go to 4, 5, 2, 3, 6.
    const auto newIndexOf = [=](int i) {
        if (i >= start && i <= end) {
            return target + (i - start);
        }
        const int without = i > end ? i - moved : i;
        return without >= target ? without + moved : without;
    };
    // Rows before both the old and the new place of the block keep their placement.
    invalidateFrom(std::min(start, target));
    std::vector<Slot> reordered(m_slots.size());
    for (int i = 0; i < count(); ++i) {
        // Slots travel with their rows, so measured heights follow the moved rows.
        reordered[static_cast<std::size_t>(newIndexOf(i))] = m_slots[static_cast<std::size_t>(i)];
    }
    m_slots = std::move(reordered);
    remap(newIndexOf);
    scheduleLayout();
}

void MasonryLayout::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QList<int> &roles) {
    // As in the other model handlers, child indexes are ignored and only root rows are laid out.
    if (!topLeft.isValid() || topLeft.parent().isValid()) {
        return;
    }
    for (int i = topLeft.row(); i <= bottomRight.row(); ++i) {
        const auto found = m_live.find(i);
        // Rows without a live item are skipped; an item made later reads every role in acquire.
        if (found == m_live.end()) {
            continue;
        }
        const QModelIndex index = m_model->index(i, 0);
        for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it) {
            // An empty roles list means every role changed.
            if (roles.isEmpty() || roles.contains(it.key())) {
                found->second.roles->insert(QString::fromUtf8(it.value()), m_model->data(index, it.key()));
            }
        }
    }
    // A changed role may change a delegate's height, which the next layout reads again.
    scheduleLayout();
}

} // namespace tavrin
