#pragma once

// The state of one card list page: its section, the page filter that section starts from, and
// the page's way to the shared card list and the card selection. The page filter lives as long as
// the page; each visit starts again from the section's filter.
//
// The card list and the selection come from the provider scope. Without them (a view shown
// outside the application scope) the page reports an error instead of failing.

#include "cards/core/card_sections.h"
#include "data/cards/card_filter.h"

#include <QAbstractItemModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

struct Card;
class CanEditCardProvider;
class CardListNotifier;
class CardSelectionNotifier;
class SectionCountsProvider;

class CardListPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The router's section name: "all", "favorites", "links", "notes" or "unsorted".
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY sectionChanged)
    // The page's location: "/home?tag=<tag>" (the tags page's way here) shows that tag's cards.
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY sectionChanged)
    // A collection's page: the list holds that collection's cards, every other filter field at
    // its default. Empty for the sections.
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY sectionChanged)
    // The filter button's badge, from the page filter.
    Q_PROPERTY(bool hasActiveFilter READ hasActiveFilter NOTIFY filterChanged)
    // True once the section's filter was given to the card list (right after the page is made);
    // until then the list may still hold another page's cards.
    Q_PROPERTY(bool started READ started NOTIFY filterChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The failure as the user reads it (a Russian sentence) and its technical text below it.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY pagingChanged)
    // True from a pull to refresh until its reload has finished.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // Every loaded card may be changed by the user: only then can the list be reordered.
    Q_PROPERTY(bool reorderAllowed READ reorderAllowed NOTIFY reorderAllowedChanged)
    // Changes whenever canEditCard() may answer differently for a card on show (a role came or
    // went, a card moved to another collection); views read it in the bindings that ask
    // canEditCard(), so those bindings run again. A page of cards more leaves it as it is.
    Q_PROPERTY(int rightsRevision READ rightsRevision NOTIFY rightsChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CardListPageState(QObject *parent = nullptr);
    ~CardListPageState() override;

    QString section() const { return m_sectionName; }
    void setSection(const QString &name);
    QString title() const { return homeSectionTitle(m_section); }
    QString location() const { return m_location; }
    void setLocation(const QString &location);
    QString collectionId() const { return m_collectionId; }
    void setCollectionId(const QString &id);
    bool hasActiveFilter() const { return tavrin::hasActiveFilter(m_filter); }
    bool started() const noexcept { return m_started; }
    const CardFilter &filter() const noexcept { return m_filter; }
    Status status() const;
    QString errorMessage() const;
    QString errorText() const;
    QAbstractItemModel *cards() const;
    int count() const;
    bool hasMore() const;
    bool loadingMore() const;
    bool refreshing() const noexcept { return m_refreshing; }
    bool reorderAllowed() const noexcept { return m_reorderAllowed; }
    bool selectionMode() const;
    QStringList selectedIds() const;

    int rightsRevision() const noexcept { return m_rightsRevision; }

    // Whether the user may change a card (edit, delete, favourite, reorder): cards without
    // collection and cards of the user's own collections, cards of shared collections only as
    // editor. A card the list does not hold is not changeable.
    Q_INVOKABLE bool canEditCard(const QString &id) const;
    // Whether the selection bar sends a card's id with a bulk action: every card but those the
    // list holds and the rule refuses. A card not loaded goes too; the backend decides, and its
    // refusal is counted as one.
    Q_INVOKABLE bool mayActOn(const QString &id) const;

    // The page filter for the filter sheet, as an opaque value.
    Q_INVOKABLE QVariant currentFilter() const;
    // The filter the sheet gave back becomes the page filter and the list loads it; anything
    // else is ignored.
    Q_INVOKABLE bool applyFilter(const QVariant &filter);

    // Loads the section: its filter becomes the page filter and the list loads it. Runs as a
    // microtask after the page is made.
    Q_INVOKABLE void applySectionFilter();
    // Loads the page filter again ("Повторить"), and the navigation counts with it.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    // Asks for the next page when a list scrolled to `offset` of `maxExtent` is near its end.
    Q_INVOKABLE void loadMoreNear(qreal offset, qreal maxExtent);
    Q_INVOKABLE void toggleFavorite(const QString &id);
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);
    Q_INVOKABLE void toggleSelection(const QString &id);
    // Starts selection mode when it is off, then selects or deselects the card.
    Q_INVOKABLE void longPress(const QString &id);
    Q_INVOKABLE void startSelection();
    // Selection mode off, nothing selected.
    Q_INVOKABLE void clearSelection();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sectionChanged();
    void filterChanged();
    void statusChanged();
    void countChanged();
    void pagingChanged();
    void refreshingChanged();
    void selectionChanged();
    void rightsChanged();
    void reorderAllowedChanged();

private:
    // "May reorder" is worked out once per change of the rights or the list, never per card asked:
    // all of it after a change of rights, a reset, a removal or a changed card; only the new
    // rows after an insertion.
    void updateReorderAllowed();
    void updateReorderAllowedFor(int first, int last);
    void setReorderAllowed(bool value);
    bool canEdit(const Card &card) const;

    QCoro::Task<> refreshAsync();
    void setRefreshing(bool value);

    QPointer<CardListNotifier> m_list;
    QPointer<CardSelectionNotifier> m_selection;
    QPointer<SectionCountsProvider> m_counts;
    QPointer<CanEditCardProvider> m_canEdit;
    int m_rightsRevision = 0;
    bool m_reorderAllowed = false;
    QString m_sectionName = QStringLiteral("all");
    HomeSection m_section = HomeSection::all;
    QString m_location;
    QString m_tag;
    QString m_collectionId;
    CardFilter m_filter;
    bool m_refreshing = false;
    bool m_complete = false;
    bool m_startPending = false;
    bool m_started = false;
};

} // namespace tavrin
