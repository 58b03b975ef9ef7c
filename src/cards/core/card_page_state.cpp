/*
 * Holds the pure layout and label rules of the card page, and the page state itself. CardPageState
 * takes its card from the card list via takeFromList, on each list change, whenever the list holds
 * it; otherwise refreshAsync fetches it through the repository. A generation counter drops reads
 * that finished after the id changed. status is derived from the held card together with the read
 * state. start resets everything and runs at componentComplete and on each later id change.
 * Favourite toggles go through the list when it holds the card, and through the repository
 * otherwise.
 */
#include "cards/core/card_page_state.h"

#include "cards/core/share_texts.h"
#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/attachments/attachments_provider.h"
#include "data/auth/auth_state_provider.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"
#include "data/data_providers.h"
#include "data/sharing/sharing_providers.h"
#include "platform/state/provider_scope.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace tavrin {

// The bound itself counts as two columns: 840 gives two, 839.5 gives one.
bool cardPageUsesTwoColumns(qreal contentWidth) {
    return contentWidth >= 840;
}

bool cardSidePanelUsesDialog(qreal windowWidth) {
    return windowWidth >= 600;
}

// link breaks out to the shared fallback, which also catches any value the switch does not name.
QString cardTypeLabel(BookmarkType type) {
    switch (type) {
    case BookmarkType::article:
        return QStringLiteral("Статья");
    case BookmarkType::image:
        return QStringLiteral("Картинка");
    case BookmarkType::video:
        return QStringLiteral("Видео");
    case BookmarkType::document:
        return QStringLiteral("Документ");
    case BookmarkType::note:
        return QStringLiteral("Заметка");
    case BookmarkType::link:
        break;
    }
    return QStringLiteral("Ссылка");
}

// An error hides even a value that is still held, so a failed refresh leaves the tile
// unhighlighted.
bool cardFileTileHighlighted(const AsyncValue<std::vector<Attachment>> &attachments) {
    return !attachments.hasError() && attachments.hasValue() && !attachments.value().empty();
}

namespace {

const QString kCannotOpenLink = QStringLiteral("Не удалось открыть ссылку");

} // namespace

// A list change retakes the card. Rights are re-emitted when the edit-rule provider changes or the
// card changes. A change of user re-emits cardChanged, so isOwn in card() is recomputed.
CardPageState::CardPageState(QObject *parent)
    : QObject(parent) {
    if (ProviderScope *scope = ProviderScope::current()) {
        m_list = scope->get<CardListNotifier>();
        m_snackBars = scope->get<SnackBarController>();
        m_canEdit = scope->get<CanEditCardProvider>();
        m_currentUser = scope->get<CurrentUserProvider>();
        if (const DataProviders *data = scope->get<DataProviders>()) {
            m_repository = &data->cardRepository();
        }
    }
    if (m_list) {
        connect(m_list, &ProviderBase::changed, this, &CardPageState::takeFromList);
    }
    if (m_canEdit) {
        connect(m_canEdit, &ProviderBase::changed, this, &CardPageState::rightsChanged);
    }
    connect(this, &CardPageState::cardChanged, this, &CardPageState::rightsChanged);
    if (m_currentUser) {
        connect(m_currentUser, &ProviderBase::changed, this, &CardPageState::cardChanged);
    }
}

bool CardPageState::canEdit() const {
    // Outside the application scope (a view on its own) every card is the user's.
    return m_card && (!m_canEdit || m_canEdit->canEditCard(*m_card));
}

CardPageState::~CardPageState() = default;

// Before componentComplete the id is only stored; start waits until the component is complete, so
// it runs once with the final id.
void CardPageState::setCardId(const QString &id) {
    if (id == m_cardId) {
        return;
    }
    m_cardId = id;
    emit cardIdChanged();
    if (m_complete) {
        start();
    }
}

void CardPageState::componentComplete() {
    m_complete = true;
    start();
}

// The old watch is dropped first so the previous card's provider stops notifying. The signal is
// emitted even with no id, so the highlight falls back to false.
void CardPageState::watchAttachments() {
    m_attachments.reset();
    ProviderScope *scope = ProviderScope::current();
    DataProviders *data = scope ? scope->get<DataProviders>() : nullptr;
    if (data && !m_cardId.isEmpty()) {
        m_attachments.watch(data->attachments(m_cardId), this, &CardPageState::attachmentsChanged);
    }
    emit attachmentsChanged();
}

bool CardPageState::fileTileHighlighted() const {
    return m_attachments && cardFileTileHighlighted(m_attachments->peek());
}

// Clearing the card and bumping the generation make any read still running for the previous id
// discard its result. A fetch starts only when the list does not hold the card.
void CardPageState::start() {
    watchAttachments();
    m_card.reset();
    m_read = Read::Idle;
    m_errorText.clear();
    ++m_readGeneration;
    takeFromList();
    if (!m_card) {
        refreshAsync();
    }
    emit cardChanged();
}

// The card is replaced only when it differs, which avoids needless cardChanged. A card that has
// left the list is kept, not cleared.
void CardPageState::takeFromList() {
    if (!m_list || !m_list->holdsData() || m_cardId.isEmpty()) {
        return;
    }
    if (const Card *held = m_list->items()->find(m_cardId.toStdString())) {
        if (!m_card || *m_card != *held) {
            setCard(*held);
        }
    }
}

void CardPageState::setCard(std::optional<Card> card) {
    m_card = std::move(card);
    emit cardChanged();
}

// A held card that is trashed is not Ready: with the read done it is NotFound. An idle or running
// read with an empty id is NotFound too, not Loading.
CardPageState::Status CardPageState::status() const {
    if (m_card && !m_card->deletedAt) {
        return Ready;
    }
    switch (m_read) {
    case Read::Idle:
    case Read::Running:
        return m_cardId.isEmpty() ? NotFound : Loading;
    case Read::Failed:
        return Failed;
    case Read::Done:
        break;
    }
    return NotFound;
}

void CardPageState::refresh() {
    refreshAsync();
}

QCoro::Task<> CardPageState::refreshAsync() {
    // With no id or no repository there is nothing to read, so the read counts as done and status
    // becomes NotFound unless a card is held.
    if (m_cardId.isEmpty() || !m_repository) {
        m_read = Read::Done;
        emit cardChanged();
        co_return;
    }
    // Each call takes a new generation, so of two overlapping refreshes only the later one
    // applies. Running is set only when no card is shown, so a refresh of a shown card keeps
    // status Ready.
    const quint64 generation = ++m_readGeneration;
    if (!m_card) {
        m_read = Read::Running;
    }
    QPointer<CardPageState> self(this);
    const CardRepository *repository = m_repository;
    std::optional<Card> card;
    std::exception_ptr failure;
    try {
        card = co_await repository->fetchCard(m_cardId.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_readGeneration) {
        co_return;
    }
    if (failure) {
        // A card already shown stays; only a page without one shows the failure.
        if (!m_card) {
            m_read = Read::Failed;
            m_errorText = describeError(failure, QStringLiteral("Ошибка."));
        }
        emit cardChanged();
        co_return;
    }
    m_read = Read::Done;
    // The list's copy wins while the list holds the card: it is what every other view shows.
    const Card *held =
        m_list && m_list->holdsData() ? m_list->items()->find(m_cardId.toStdString()) : nullptr;
    // The list's copy is used only when the fetch found a live card. A fetch that finds the card
    // missing or trashed clears the page even while the list still holds it.
    if (held && card && !card->deletedAt) {
        setCard(*held);
        co_return;
    }
    setCard(card && !card->deletedAt ? card : std::nullopt);
}

// isOwn is false when there is no current-user provider or the card has an empty userId.
QVariantMap CardPageState::card() const {
    if (!m_card) {
        return {};
    }
    const Card &card = *m_card;
    QStringList tags;
    for (const std::string &tag : card.tags) {
        tags.append(QString::fromStdString(tag));
    }
    return QVariantMap{
        {QStringLiteral("id"), QString::fromStdString(card.id)},
        {QStringLiteral("title"), QString::fromStdString(card.title)},
        {QStringLiteral("url"), QString::fromStdString(card.url)},
        {QStringLiteral("domain"), QString::fromStdString(card.domain.value_or(std::string()))},
        {QStringLiteral("description"), QString::fromStdString(card.description.value_or(std::string()))},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("type"), QString::fromStdString(std::string(toName(card.type)))},
        {QStringLiteral("typeLabel"), cardTypeLabel(card.type)},
        {QStringLiteral("isNote"), card.type == BookmarkType::note},
        {QStringLiteral("isFavorite"), card.isFavorite},
        {QStringLiteral("faviconUrl"), QString::fromStdString(card.faviconUrl.value_or(std::string()))},
        {QStringLiteral("createdAt"), card.createdAt.toQDateTime()},
        {QStringLiteral("updatedAt"), card.updatedAt.toQDateTime()},
        {QStringLiteral("hasActiveReminder"), hasActiveReminder(card, DateTime::nowLocal())},
        // A reminder is a column of the card: only its owner's own reminders may be set on it.
        {QStringLiteral("isOwn"), m_currentUser && !card.userId.empty() &&
                                      m_currentUser->userId() == QString::fromStdString(card.userId)},
    };
}

QString CardPageState::copyOptionLabel() const {
    return m_card ? tavrin::copyOptionLabel(*m_card) : QString();
}

QString CardPageState::cardJson() const {
    return m_card ? QString::fromStdString(cardToJson(*m_card).dump()) : QString();
}

void CardPageState::showMessage(const QString &text) const {
    if (m_snackBars) {
        m_snackBars->show(text);
    }
}

void CardPageState::openLink() {
    openLinkAsync();
}

// The link is launched with the page's opener. The message needs the page alive after the await,
// but the result is returned either way.
QCoro::Task<bool> CardPageState::openLinkAsync() {
    if (!m_card) {
        co_return false;
    }
    QPointer<CardPageState> self(this);
    const bool opened = co_await launchWebUrl(QString::fromStdString(m_card->url), m_opener);
    if (!opened && self) {
        showMessage(kCannotOpenLink);
    }
    co_return opened;
}

void CardPageState::toggleFavorite() {
    toggleFavoriteAsync();
}

QCoro::Task<> CardPageState::toggleFavoriteAsync() {
    if (!m_card) {
        co_return;
    }
    const QString id = QString::fromStdString(m_card->id);
    // The list performs the toggle so that every view sees the change.
    if (m_list && m_list->holdsData() && m_list->items()->find(m_card->id)) {
        // Its failure lands in the list's error state, as for every list operation.
        co_await m_list->toggleFavoriteAsync(id);
        co_return;
    }
    if (!m_repository) {
        co_return;
    }
    QPointer<CardPageState> self(this);
    const CardRepository *repository = m_repository;
    // The new value is taken from the card as it was before the await.
    const bool value = !m_card->isFavorite;
    std::exception_ptr failure;
    try {
        co_await repository->setFavorite(id.toStdString(), value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showMessage(describeError(failure, QStringLiteral("Не удалось изменить избранное.")));
        co_return;
    }
    // The page may have switched to another card during the await, so only the card it was made
    // for is updated.
    if (m_card && m_card->id == id.toStdString()) {
        setCard(copyCardWith(*m_card, {.isFavorite = value}));
    }
    // Outside the list, the favourite change can still alter section counts, so they are
    // invalidated when the list offers the hook.
    if (m_list && m_list->hooks().invalidateSectionCounts) {
        m_list->hooks().invalidateSectionCounts();
    }
}

// An unknown target gives an empty link, which openShareLinkAsync treats as not opened and
// reports. Viber is the only target built without the hosts.
QString CardPageState::shareLink(const QString &target) const {
    if (!m_card) {
        return {};
    }
    const ShareHosts hosts = ShareHosts::fromBuild();
    if (target == QLatin1String("telegram")) {
        return telegramShareLink(hosts, *m_card);
    }
    if (target == QLatin1String("max")) {
        return maxShareLink(hosts, *m_card);
    }
    if (target == QLatin1String("whatsapp")) {
        return whatsappShareLink(hosts, *m_card);
    }
    if (target == QLatin1String("viber")) {
        return viberShareLink(*m_card);
    }
    return {};
}

QCoro::Task<bool> CardPageState::openShareLinkAsync(QString link) {
    QPointer<CardPageState> self(this);
    bool opened = false;
    // An empty link is never launched and goes straight to the message.
    if (!link.isEmpty()) {
        opened = co_await launchExternalUrl(link, m_opener);
    }
    if (!opened && self) {
        showMessage(kCannotOpenLink);
    }
    co_return opened;
}

void CardPageState::shareToTelegram() {
    openShareLinkAsync(shareLink(QStringLiteral("telegram")));
}

void CardPageState::shareToMax() {
    // Copied first, so the text is at hand even when the messenger does not open.
    copyShareText(QStringLiteral("Открываю MAX (ссылка скопирована)"));
    openShareLinkAsync(shareLink(QStringLiteral("max")));
}

void CardPageState::shareToWhatsapp() {
    openShareLinkAsync(shareLink(QStringLiteral("whatsapp")));
}

void CardPageState::shareToViber() {
    openShareLinkAsync(shareLink(QStringLiteral("viber")));
}

void CardPageState::copyShareText(const QString &message) {
    if (!m_card) {
        return;
    }
    // The message is shown even when there is no clipboard.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(shareTextsFor(*m_card).copyText);
    }
    showMessage(message.isEmpty() ? copiedMessage(*m_card) : message);
}

} // namespace tavrin
