/*
 * Builds the repositories and every data provider around one BackendClient and wires the providers
 * together. The constructor initialises the repositories first, then the single providers, then
 * the per-key families whose factories create providers on demand. Card-list hooks invalidate
 * section counts and reminders and add auto-tags to new cards. provideTo registers the single
 * providers with a scope, and addUserScoped registers what must be invalidated when the user
 * changes, including invalidateAll callbacks for four families. The destructor clears the families
 * and deletes the child providers while the repositories still exist.
 */
#include "data/data_providers.h"

#include "data/auth/user_scoped_providers.h"
#include "data/auto_tags/auto_tag_matching.h"
#include "platform/state/provider_scope.h"

#include <QPointer>

namespace tavrin {

DataProviders::DataProviders(BackendClient &backend, Options options, QObject *parent)
    : QObject(parent)
    , m_cardRepository(backend, options.retry)
    , m_collectionRepository(backend, options.retry)
    , m_autoTagRuleRepository(backend)
    , m_highlightRepository(backend)
    , m_tagRepository(backend)
    , m_cardList(new CardListNotifier(m_cardRepository, this))
    , m_sectionCounts(new SectionCountsProvider(m_cardRepository, this))
    , m_favoriteCards(new FavoriteCardsProvider(m_cardRepository, this))
    , m_reminders(new RemindersProvider(m_cardRepository, this))
    , m_homeViewMode(new HomeViewModeProvider(this))
    , m_collectionViewMode(new CollectionViewModeProvider(this))
    , m_cardSelection(new CardSelectionNotifier(this))
    , m_collectionList(new CollectionListNotifier(m_collectionRepository, this))
    , m_selectedCollection(new SelectedCollectionProvider(this))
    , m_autoTagRuleList(new AutoTagRuleListNotifier(m_autoTagRuleRepository, this))
    , m_enabledAutoTagRules(new EnabledAutoTagRulesProvider(*m_autoTagRuleList, this))
    , m_tagUsage(new TagUsageNotifier(m_tagRepository, this))
    , m_cardById(this, [list = m_cardList](const QString &id,
                                           QObject *owner) { return new CardByIdProvider(*list, id, owner); })
    , m_ensureCardLoaded(this,
                         [list = m_cardList](const QString &id, QObject *owner) {
                             // The factory captures the card-list pointer by value, so each
                             // provider made for an id reads the same shared list.
                             return new EnsureCardLoadedProvider(*list, id, owner);
                         })
    , m_notes(this,
              [&backend](const QString &id, QObject *owner) { return new NotesProvider(backend, id, owner); })
    , m_attachments(this, [&backend](const QString &id,
                                     QObject *owner) { return new AttachmentsProvider(backend, id, owner); })
    , m_highlights(this,
                   [&backend](const QString &id, QObject *owner) {
                       return new HighlightsNotifier(backend, id.toStdString(), owner);
                   })
    , m_thumbnailUrls(this,
                      [&backend](const QString &path, QObject *owner) {
                          return new ThumbnailUrlProvider(backend, path, owner);
                      })
    , m_thumbnailBytes(this, [this](const QString &path, QObject *owner) {
        // Each bytes provider is built on the URL provider of the same path, taken from
        // m_thumbnailUrls and created there if needed.
        return new ThumbnailBytesProvider(m_thumbnailUrls(path), owner);
    }) {
    CardListNotifier::Hooks hooks;
    // The QPointer turns the hook into a no-op once the counts provider is destroyed, instead of
    // calling into a deleted object.
    hooks.invalidateSectionCounts = [counts = QPointer<SectionCountsProvider>(m_sectionCounts)] {
        if (counts) {
            counts->invalidate();
        }
    };
    hooks.invalidateReminders = [reminders = QPointer<RemindersProvider>(m_reminders)] {
        if (reminders) {
            reminders->invalidate();
        }
    };
    // This must come before installAutoTagging. setHooks replaces the whole Hooks value, so the
    // auto-tag hook added later would otherwise be lost.
    m_cardList->setHooks(std::move(hooks));
    installAutoTagging();
}

namespace {

// A new card gets the tags of the enabled rules that hold for it. Rules still loading are waited
// for, so that the first card of a session is tagged like every later one; rules that failed to
// load add nothing.
QCoro::Task<Card> withAutoTags(QPointer<EnabledAutoTagRulesProvider> enabled, Card card) {
    if (!enabled) {
        co_return card;
    }
    // Waiting for the rules to settle tags the session's first card like later ones. The provider
    // is checked again afterwards because it may be destroyed during the wait.
    co_await enabled->rules().settledAsync();
    if (!enabled) {
        co_return card;
    }
    const std::vector<AutoTagRule> rules = enabled->value();
    // With no enabled rules, or rules that failed to load, the card is returned with its tags
    // unchanged.
    if (rules.empty()) {
        co_return card;
    }
    const auto text = [](const std::optional<std::string> &value) {
        return value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt;
    };
    // The card's current tags are passed in, so autoTagsForCard receives the tags the user gave as
    // well as the card's url, title and optional description and domain.
    card.tags =
        autoTagsForCard(card.tags, rules, QString::fromStdString(card.url),
                        QString::fromStdString(card.title), text(card.description), text(card.domain));
    co_return card;
}

} // namespace

void DataProviders::installAutoTagging() {
    // The current hooks are read back and only prepareNewCard is set, which keeps both
    // invalidation hooks.
    CardListNotifier::Hooks hooks = m_cardList->hooks();
    hooks.prepareNewCard = [enabled = QPointer<EnabledAutoTagRulesProvider>(m_enabledAutoTagRules)](
                               Card card) { return withAutoTags(enabled, std::move(card)); };
    m_cardList->setHooks(std::move(hooks));
}

// The providers go before the repositories their running requests refer to.
DataProviders::~DataProviders() {
    // Without qDeleteAll, the children would be deleted by the QObject base destructor only after
    // the repository members had already been destroyed.
    m_cardById.clear();
    m_ensureCardLoaded.clear();
    m_notes.clear();
    m_attachments.clear();
    m_highlights.clear();
    m_thumbnailBytes.clear();
    m_thumbnailUrls.clear();
    qDeleteAll(children());
}

void DataProviders::provideTo(ProviderScope &scope) {
    scope.provide(m_cardList);
    scope.provide(m_sectionCounts);
    scope.provide(m_favoriteCards);
    scope.provide(m_reminders);
    scope.provide(m_homeViewMode);
    scope.provide(m_collectionViewMode);
    scope.provide(m_cardSelection);
    scope.provide(m_collectionList);
    scope.provide(m_selectedCollection);
    scope.provide(m_autoTagRuleList);
    scope.provide(m_enabledAutoTagRules);
    scope.provide(m_tagUsage);
}

// Each provider is added under its provider name. Families are added as callbacks that invalidate
// every member, and those callbacks do nothing once this object is gone.
void DataProviders::addUserScoped(UserScopedProviders &providers) {
    providers.add(QStringLiteral("cardListProvider"), m_cardList);
    providers.add(QStringLiteral("favoriteCardsProvider"), m_favoriteCards);
    providers.add(QStringLiteral("sectionCountsProvider"), m_sectionCounts);
    providers.add(QStringLiteral("remindersProvider"), m_reminders);
    providers.add(QStringLiteral("cardSelectionProvider"), m_cardSelection);
    providers.add(QStringLiteral("collectionListProvider"), m_collectionList);
    providers.add(QStringLiteral("selectedCollectionProvider"), m_selectedCollection);
    providers.add(QStringLiteral("tagUsageProvider"), m_tagUsage);
    providers.add(QStringLiteral("autoTagRuleListProvider"), m_autoTagRuleList);
    const QPointer<DataProviders> self(this);
    providers.add(QStringLiteral("ensureCardLoadedProvider"), [self] {
        if (self) {
            self->m_ensureCardLoaded.invalidateAll();
        }
    });
    providers.add(QStringLiteral("notesProvider"), [self] {
        if (self) {
            self->m_notes.invalidateAll();
        }
    });
    providers.add(QStringLiteral("attachmentsProvider"), [self] {
        if (self) {
            self->m_attachments.invalidateAll();
        }
    });
    providers.add(QStringLiteral("highlightsProvider"), [self] {
        if (self) {
            self->m_highlights.invalidateAll();
        }
    });
}

} // namespace tavrin
