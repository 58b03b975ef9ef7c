#pragma once

// The data layer's part of the provider scope: the repositories, the card list, the providers
// derived from it, the per-card notes and attachments, the card selection, and the collections,
// tags and auto-tag rules the card features share. Made once by the
// application scope, which provides each object by type (QML singletons find theirs there) and
// registers the ones that hold a user's data for invalidation when the user changes.

#include "data/attachments/attachment_thumbnail_memo.h"
#include "data/attachments/attachments_provider.h"
#include "data/auto_tags/auto_tag_rule_list_notifier.h"
#include "data/auto_tags/auto_tag_rule_repository.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_providers.h"
#include "data/cards/card_repository.h"
#include "data/collections/collection_list_notifier.h"
#include "data/collections/collection_repository.h"
#include "data/highlights/highlight_repository.h"
#include "data/highlights/highlights_notifier.h"
#include "data/notes/notes_provider.h"
#include "data/selection/card_selection_notifier.h"
#include "data/tags/tag_usage_notifier.h"
#include "platform/state/family.h"

#include <QObject>

namespace tavrin {

class BackendClient;
class ProviderScope;
class UserScopedProviders;

class DataProviders : public QObject {
    Q_OBJECT

public:
    struct Options {
        // The waits of the reads that repeat on network failures.
        RetryPolicy retry{};
    };

    DataProviders(BackendClient &backend, Options options, QObject *parent = nullptr);
    explicit DataProviders(BackendClient &backend, QObject *parent = nullptr)
        : DataProviders(backend, Options{}, parent) {}
    ~DataProviders() override;

    // Every provider object under its own type, for QML singletons and views.
    void provideTo(ProviderScope &scope);
    // The providers that hold the signed-in user's data, in the order they are reset.
    void addUserScoped(UserScopedProviders &providers);

    const CardRepository &cardRepository() const noexcept { return m_cardRepository; }
    const CollectionRepository &collectionRepository() const noexcept { return m_collectionRepository; }
    const AutoTagRuleRepository &autoTagRuleRepository() const noexcept { return m_autoTagRuleRepository; }
    const HighlightRepository &highlightRepository() const noexcept { return m_highlightRepository; }
    const TagRepository &tagRepository() const noexcept { return m_tagRepository; }

    CardListNotifier &cardList() const noexcept { return *m_cardList; }
    SectionCountsProvider &sectionCounts() const noexcept { return *m_sectionCounts; }
    FavoriteCardsProvider &favoriteCards() const noexcept { return *m_favoriteCards; }
    RemindersProvider &reminders() const noexcept { return *m_reminders; }
    HomeViewModeProvider &homeViewMode() const noexcept { return *m_homeViewMode; }
    CollectionViewModeProvider &collectionViewMode() const noexcept { return *m_collectionViewMode; }
    CardSelectionNotifier &cardSelection() const noexcept { return *m_cardSelection; }
    CollectionListNotifier &collectionList() const noexcept { return *m_collectionList; }
    SelectedCollectionProvider &selectedCollection() const noexcept { return *m_selectedCollection; }
    AutoTagRuleListNotifier &autoTagRuleList() const noexcept { return *m_autoTagRuleList; }
    EnabledAutoTagRulesProvider &enabledAutoTagRules() const noexcept { return *m_enabledAutoTagRules; }
    TagUsageNotifier &tagUsage() const noexcept { return *m_tagUsage; }

    CardByIdProvider &cardById(const QString &id) { return m_cardById(id); }
    EnsureCardLoadedProvider &ensureCardLoaded(const QString &id) { return m_ensureCardLoaded(id); }
    NotesProvider &notes(const QString &cardId) { return m_notes(cardId); }
    AttachmentsProvider &attachments(const QString &cardId) { return m_attachments(cardId); }
    HighlightsNotifier &highlights(const QString &cardId) { return m_highlights(cardId); }
    // The attachment thumbnails' memos, by storage path; never cleared.
    ThumbnailUrlProvider &thumbnailUrl(const QString &path) { return m_thumbnailUrls(path); }
    ThumbnailBytesProvider &thumbnailBytes(const QString &path) { return m_thumbnailBytes(path); }

private:
    void installAutoTagging();

    CardRepository m_cardRepository;
    CollectionRepository m_collectionRepository;
    AutoTagRuleRepository m_autoTagRuleRepository;
    HighlightRepository m_highlightRepository;
    TagRepository m_tagRepository;
    // Children; the families' members too.
    CardListNotifier *m_cardList;
    SectionCountsProvider *m_sectionCounts;
    FavoriteCardsProvider *m_favoriteCards;
    RemindersProvider *m_reminders;
    HomeViewModeProvider *m_homeViewMode;
    CollectionViewModeProvider *m_collectionViewMode;
    CardSelectionNotifier *m_cardSelection;
    CollectionListNotifier *m_collectionList;
    SelectedCollectionProvider *m_selectedCollection;
    AutoTagRuleListNotifier *m_autoTagRuleList;
    EnabledAutoTagRulesProvider *m_enabledAutoTagRules;
    TagUsageNotifier *m_tagUsage;
    Family<QString, CardByIdProvider> m_cardById;
    Family<QString, EnsureCardLoadedProvider> m_ensureCardLoaded;
    Family<QString, NotesProvider> m_notes;
    Family<QString, AttachmentsProvider> m_attachments;
    Family<QString, HighlightsNotifier> m_highlights;
    Family<QString, ThumbnailUrlProvider> m_thumbnailUrls;
    Family<QString, ThumbnailBytesProvider> m_thumbnailBytes;
};

} // namespace tavrin
