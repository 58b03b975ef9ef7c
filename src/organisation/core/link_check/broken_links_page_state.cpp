/*
 * Backs the broken-links page. It takes the shared link-check run, card list and snack bars from
 * the provider scope at construction. It reloads the broken cards after the first QML setup,
 * whenever the run finishes and whenever the mode changes. Each reload asks the run's repository
 * for the cards broken in the current mode, fills the card model and sets the status to Loading,
 * Ready, Empty or Error. A trash action is followed by another reload.
 */
#include "organisation/core/link_check/broken_links_page_state.h"

#include "common/describe_error.h"
#include "common/launch_url.h"
#include "common/qml/snack_bar_controller.h"
#include "data/cards/card_list_model.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"
#include "platform/microtask.h"
#include "platform/state/provider_scope.h"

#include <algorithm>
#include <array>

namespace tavrin {

namespace {

// The order is the modeIndex contract: the index the page sends is a position in this array.
const std::array<QString, 3> kModes{QStringLiteral("standard"), QStringLiteral("strict"),
                                    QStringLiteral("basic")};

} // namespace

QString linkStatusBadge(const QVariant &status) {
    // An invalid or null status has no number; 0 gets its own text, and any other code is shown as
    // its digits, so 404 becomes "404".
    if (!status.isValid() || status.isNull()) {
        return QStringLiteral("—");
    }
    const int code = status.toInt();
    return code == 0 ? QStringLiteral("нет ответа") : QString::number(code);
}

BrokenLinksPageState::BrokenLinksPageState(QObject *parent)
    : QObject(parent)
    , m_cards(std::make_unique<CardListModel>()) {
    // Services come only from the scope that is current during construction; without a run, the
    // page stays in Error and reloadAsync does nothing.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_run = scope->get<LinkCheckRun>();
        m_cardList = scope->get<CardListNotifier>();
        m_snackBars = scope->get<SnackBarController>();
    }
    if (m_run) {
        connect(m_run, &LinkCheckRun::finished, this, &BrokenLinksPageState::reload);
        connect(m_run, &LinkCheckRun::modeChanged, this, [this] {
            emit modeIndexChanged();
            reload();
        });
        connect(m_run, &LinkCheckRun::progressChanged, this, &BrokenLinksPageState::progressTextChanged);
    } else {
        m_status = Error;
        m_errorText = QStringLiteral("Ошибка.");
    }
}

BrokenLinksPageState::~BrokenLinksPageState() = default;

QAbstractItemModel *BrokenLinksPageState::cards() const {
    return m_cards.get();
}

void BrokenLinksPageState::componentComplete() {
    // Deferred to a microtask so the first load starts after QML has finished setting the object
    // up.
    postMicrotask(this, [this] { reload(); });
}

int BrokenLinksPageState::modeIndex() const {
    if (!m_run) {
        return 0;
    }
    const auto at = std::find(kModes.begin(), kModes.end(), m_run->mode());
    // A mode the array does not hold reads as index 0.
    return at == kModes.end() ? 0 : static_cast<int>(at - kModes.begin());
}

QString BrokenLinksPageState::progressText() const {
    if (!m_run || !m_run->running()) {
        return QStringLiteral("Проверить все ссылки");
    }
    return QStringLiteral("Проверяю… %1 / %2").arg(m_run->done()).arg(m_run->total());
}

void BrokenLinksPageState::setModeIndex(int index) {
    // Out-of-range indexes are ignored; an accepted change comes back through modeChanged, which
    // triggers the reload.
    if (m_run && index >= 0 && index < static_cast<int>(kModes.size())) {
        m_run->setMode(kModes[static_cast<std::size_t>(index)]);
    }
}

void BrokenLinksPageState::startCheck() {
    if (m_run) {
        m_run->start();
    }
}

void BrokenLinksPageState::reload() {
    reloadAsync();
}

QCoro::Task<> BrokenLinksPageState::reloadAsync() {
    if (!m_run) {
        co_return;
    }
    // Each reload takes a new generation. A fetch that finishes after a later reload started sees
    // a different number and drops its result, so only the newest fetch reaches the model.
    const quint64 generation = ++m_generation;
    setStatus(Loading);
    // The page may be destroyed while the fetch is awaited; this guard is checked before any
    // member is touched again.
    const QPointer<BrokenLinksPageState> self(this);
    const QPointer<LinkCheckRun> run = m_run;
    std::vector<Card> cards;
    std::exception_ptr failure;
    try {
        std::vector<Card> fetched = co_await run->repository().fetchBrokenCards(run->mode());
        cards = std::move(fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    if (failure) {
        // A failed fetch empties the list rather than leaving the cards of an earlier mode on
        // screen.
        m_cards->clear();
        setStatus(Error, describeError(failure, QStringLiteral("Ошибка.")));
        co_return;
    }
    const bool empty = cards.empty();
    m_cards->reset(std::move(cards));
    setStatus(empty ? Empty : Ready);
}

void BrokenLinksPageState::setStatus(Status status, QString errorText) {
    // Only real changes are announced, so overlapping reloads that each set Loading emit once.
    if (status == m_status && errorText == m_errorText) {
        return;
    }
    m_status = status;
    m_errorText = std::move(errorText);
    emit statusChanged();
}

void BrokenLinksPageState::openLink(const QString &url) {
    launchWebUrl(url);
}

void BrokenLinksPageState::moveToTrash(const QString &id) {
    moveToTrashAsync(id);
}

QCoro::Task<> BrokenLinksPageState::moveToTrashAsync(QString id) {
    if (!m_cardList) {
        co_return;
    }
    const QPointer<BrokenLinksPageState> self(this);
    const QPointer<SnackBarController> bars = m_snackBars;
    // Named first: g++ 12 cannot build a braced list inside an awaited call.
    QStringList ids;
    ids.append(id);
    const CardListNotifier::WriteReport report =
        co_await m_cardList->moveCardsToTrashReported(std::move(ids));
    if (!self) {
        co_return;
    }
    // The list is read again whether or not the move worked; a done count above zero picks the
    // success message.
    reload();
    if (bars && report.done > 0) {
        bars->show(QStringLiteral("Перемещено в корзину"));
    } else if (bars) {
        bars->show(QStringLiteral("Не удалось переместить в корзину"));
    }
}

bool BrokenLinksPageState::hasSavedCopy(int row) const {
    // Rows outside the model answer false instead of indexing past the end.
    return row >= 0 && row < m_cards->count() &&
           m_cards->cards()[static_cast<std::size_t>(row)].cachedAt.has_value();
}

QVariantMap BrokenLinksPageState::savedCopyCard(int row) const {
    if (row < 0 || row >= m_cards->count()) {
        return {};
    }
    const Card &card = m_cards->cards()[static_cast<std::size_t>(row)];
    return {{QStringLiteral("id"), QString::fromStdString(card.id)},
            {QStringLiteral("title"), QString::fromStdString(card.title)},
            {QStringLiteral("url"), QString::fromStdString(card.url)}};
}

} // namespace tavrin
