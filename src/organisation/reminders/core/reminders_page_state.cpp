/*
 * Backs the reminders page. RemindersPageState holds the reminders provider for its whole life,
 * turns each of its changes into a Loading, Empty, Ready or Error status, and hands every complete
 * answer to ReminderListModel together with the moment it arrived. The model exposes each card
 * through QML roles and measures "time until" against that stored moment, so the text moves on
 * only with the next answer. Refreshing and removing both end by invalidating the provider, which
 * asks for the list again.
 */
#include "organisation/reminders/core/reminders_page_state.h"

#include "cards/core/card_display.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_providers.h"
#include "organisation/reminders/core/reminder_format.h"
#include "platform/state/provider_scope.h"

#include <QCoro/QCoroTask>
#include <chrono>

namespace tavrin {

int ReminderListModel::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant ReminderListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // checkIndex has already proved the row lies inside m_cards.
    const Card &card = m_cards[static_cast<std::size_t>(index.row())];
    switch (role) {
    case CardRole: {
        // What the card thumbnails read.
        QVariantMap map;
        map[QStringLiteral("id")] = QString::fromStdString(card.id);
        map[QStringLiteral("url")] = QString::fromStdString(card.url);
        map[QStringLiteral("domain")] = QString::fromStdString(card.domain.value_or(std::string()));
        map[QStringLiteral("type")] = QString::fromStdString(toText(card.type));
        map[QStringLiteral("faviconUrl")] = QString::fromStdString(card.faviconUrl.value_or(std::string()));
        map[QStringLiteral("coverImageUrl")] =
            QString::fromStdString(card.coverImageUrl.value_or(std::string()));
        return map;
    }
    case CardIdRole:
        return QString::fromStdString(card.id);
    case TitleRole:
        // A note has no title: its text's first line, as the card list shows it.
        return compactTileTitle(QString::fromStdString(card.title),
                                QString::fromStdString(card.description.value_or(std::string())));
    case DateTextRole:
        return card.remindAt ? formatReminderDateTime(*card.remindAt) : QString();
    case TimeUntilTextRole:
        // Measured from m_now, the moment of the last setCards, not from the live clock; a
        // reminder that has since passed gives a negative span.
        return card.remindAt ? formatTimeUntil(std::chrono::microseconds(
                                   card.remindAt->microsecondsSinceEpoch() - m_now.microsecondsSinceEpoch()))
                             : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> ReminderListModel::roleNames() const {
    return {{CardRole, "card"},
            {CardIdRole, "cardId"},
            {TitleRole, "title"},
            {DateTextRole, "dateText"},
            {TimeUntilTextRole, "timeUntilText"}};
}

// The list is short (the user's upcoming reminders) and comes whole from each fetch.
void ReminderListModel::setCards(std::vector<Card> cards, const DateTime &now) {
    // A whole reset rather than row inserts or moves, since each answer replaces the list.
    beginResetModel();
    m_cards = std::move(cards);
    m_now = now;
    endResetModel();
}

RemindersPageState::RemindersPageState(QObject *parent)
    : RemindersPageState(
          ProviderScope::current() ? ProviderScope::current()->get<RemindersProvider>() : nullptr,
          ProviderScope::current() ? ProviderScope::current()->get<CardListNotifier>() : nullptr, parent) {}

RemindersPageState::RemindersPageState(RemindersProvider *provider, CardListNotifier *list, QObject *parent)
    : QObject(parent)
    , m_provider(provider)
    , m_list(list) {
    // Without a provider the page stays in Error with a fixed text and connects nothing, so follow
    // and refresh return at once.
    if (!m_provider) {
        m_status = Error;
        m_errorText = QStringLiteral("Напоминания недоступны");
        return;
    }
    connect(m_provider, &ProviderBase::changed, this, &RemindersPageState::follow);
    // Paired with the release in the destructor.
    m_provider->acquire();
    m_provider->value(); // starts the fetch when nobody has yet
    follow();
}

RemindersPageState::~RemindersPageState() {
    if (m_provider) {
        m_provider->release();
    }
}

void RemindersPageState::follow() {
    if (!m_provider) {
        return;
    }
    const AsyncValue<std::vector<Card>> &value = m_provider->peek();
    // Starting from the current status means an answer that is still loading while holding a value
    // keeps what the page shows: a refetch leaves Ready or Empty on screen.
    Status next = m_status;
    QString error;
    if (value.hasError()) {
        next = Error;
        error = value.errorText();
    } else if (value.hasValue() && !value.isLoading()) {
        // The model is reset only for a complete answer; Empty or Ready then follows from whether
        // the list has rows.
        m_model.setCards(value.value(), DateTime::nowLocal());
        next = value.value().empty() ? Empty : Ready;
    } else if (!value.hasValue()) {
        next = Loading;
    }
    // Refreshing ends on any answer that is not loading, a failure included.
    if (!value.isLoading()) {
        setRefreshing(false);
    }
    // Ready always re-emits, because the rows may have changed while the status stayed Ready, and
    // count is read through statusChanged.
    if (next != m_status || error != m_errorText || next == Ready) {
        m_status = next;
        m_errorText = error;
        emit statusChanged();
    }
}

void RemindersPageState::setRefreshing(bool value) {
    if (m_refreshing != value) {
        m_refreshing = value;
        emit refreshingChanged();
    }
}

void RemindersPageState::refresh() {
    if (!m_provider) {
        return;
    }
    setRefreshing(true);
    m_provider->invalidate();
}

namespace {

// The list and the provider are held as QPointers by value, so after the await each is used only
// if it still exists; the page itself may already be gone.
QCoro::Task<> removeThenRefresh(QPointer<CardListNotifier> list, QPointer<RemindersProvider> provider,
                                QString cardId) {
    if (list) {
        co_await list->setReminderAsync(cardId, std::nullopt);
    }
    if (provider) {
        provider->invalidate();
    }
}

} // namespace

void RemindersPageState::removeReminder(const QString &cardId) {
    // The task is not awaited; the removal carries on after this returns.
    removeThenRefresh(m_list, m_provider, cardId);
}

} // namespace tavrin
