#include "data/data_providers.h"

#include "data/auth/user_scoped_providers.h"
#include "platform/state/provider_scope.h"

#include <QPointer>

namespace tavrin {

DataProviders::DataProviders(BackendClient &backend, Options options, QObject *parent)
    : QObject(parent)
    , m_cardRepository(backend, options.retry)
    , m_collectionRepository(backend, options.retry)
    , m_autoTagRuleRepository(backend)
    , m_highlightRepository(backend)
    , m_cardList(new CardListNotifier(m_cardRepository, this))
    , m_sectionCounts(new SectionCountsProvider(m_cardRepository, this))
    , m_favoriteCards(new FavoriteCardsProvider(m_cardRepository, this))
    , m_reminders(new RemindersProvider(m_cardRepository, this))
    , m_homeViewMode(new HomeViewModeProvider(this))
    , m_collectionViewMode(new CollectionViewModeProvider(this))
    , m_cardSelection(new CardSelectionNotifier(this))
    , m_cardById(this, [list = m_cardList](const QString &id,
                                           QObject *owner) { return new CardByIdProvider(*list, id, owner); })
    , m_ensureCardLoaded(this,
                         [list = m_cardList](const QString &id, QObject *owner) {
                             return new EnsureCardLoadedProvider(*list, id, owner);
                         })
    , m_notes(this,
              [&backend](const QString &id, QObject *owner) { return new NotesProvider(backend, id, owner); })
    , m_attachments(this, [&backend](const QString &id, QObject *owner) {
        return new AttachmentsProvider(backend, id, owner);
    }) {
    CardListNotifier::Hooks hooks;
    hooks.invalidateSectionCounts = [counts = QPointer<SectionCountsProvider>(m_sectionCounts)] {
        if (counts) {
            counts->invalidate();
        }
    };
    m_cardList->setHooks(std::move(hooks));
}

// The providers go before the repositories their running requests refer to.
DataProviders::~DataProviders() {
    m_cardById.clear();
    m_ensureCardLoaded.clear();
    m_notes.clear();
    m_attachments.clear();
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
}

void DataProviders::addUserScoped(UserScopedProviders &providers) {
    providers.add(QStringLiteral("cardListProvider"), m_cardList);
    providers.add(QStringLiteral("favoriteCardsProvider"), m_favoriteCards);
    providers.add(QStringLiteral("sectionCountsProvider"), m_sectionCounts);
    providers.add(QStringLiteral("remindersProvider"), m_reminders);
    providers.add(QStringLiteral("cardSelectionProvider"), m_cardSelection);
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
}

} // namespace tavrin
