/*
 * Backs the trash page in QML. It reads status, rows and count from the shared TrashNotifier, and
 * routes taps and long presses to the shared CardSelectionNotifier. It sends restores and deletes
 * without waiting, except the single-card restore, which awaits its outcome to show a snack bar.
 * All three collaborators come from the current ProviderScope at construction and are held as
 * QPointers, so each method copes with any of them being absent.
 */
#include "cards/core/trash/trash_page_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/selection/card_selection_notifier.h"
#include "platform/microtask.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

QString deleteForeverText(int count) {
    // Only exactly 1 gets the singular text. Every other count, 0 included, is shown in brackets,
    // for example 3 gives "(3)".
    if (count == 1) {
        return QStringLiteral("Эту закладку невозможно будет восстановить.");
    }
    return QStringLiteral("Выбранные закладки (%1) будут удалены безвозвратно.").arg(count);
}

QString emptyTrashText(int count) {
    return QStringLiteral("Все закладки (%1) будут удалены безвозвратно.").arg(count);
}

TrashPageState::TrashPageState(QObject *parent)
    : QObject(parent) {
    // Without a scope every pointer stays null; the page then reads as Error with count 0, and the
    // actions do nothing.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_trash = scope->get<TrashNotifier>();
        m_selection = scope->get<CardSelectionNotifier>();
        m_snackBars = scope->get<SnackBarController>();
    }
    if (m_trash) {
        connect(m_trash, &TrashNotifier::statusChanged, this, &TrashPageState::statusChanged);
        // canEmpty depends on the status through holdsData, so a status change must also refresh
        // the count-bound properties.
        connect(m_trash, &TrashNotifier::statusChanged, this, &TrashPageState::countChanged);
        connect(m_trash, &TrashNotifier::countChanged, this, &TrashPageState::countChanged);
    }
    if (m_selection) {
        connect(m_selection, &CardSelectionNotifier::changed, this, &TrashPageState::selectionChanged);
    }
}

TrashPageState::~TrashPageState() = default;

TrashNotifier::Status TrashPageState::status() const {
    return m_trash ? m_trash->status() : TrashNotifier::Error;
}

QAbstractItemModel *TrashPageState::cards() const {
    return m_trash ? m_trash->items() : nullptr;
}

int TrashPageState::count() const {
    return m_trash ? m_trash->count() : 0;
}

bool TrashPageState::canEmpty() const {
    // Requiring Ready matters because after a failure the old rows are still counted.
    return m_trash && m_trash->holdsData() && m_trash->count() > 0;
}

bool TrashPageState::selectionMode() const {
    return m_selection && m_selection->selectionMode();
}

QStringList TrashPageState::selectedIds() const {
    return m_selection ? m_selection->selectedIds() : QStringList();
}

void TrashPageState::componentComplete() {
    // Ids selected on a card list are live cards: they never carry over into the trash.
    clearSelection();
    // The load is posted to run after componentComplete has returned rather than inside it.
    postMicrotask(this, [this] { load(); });
}

void TrashPageState::load() {
    if (m_trash) {
        m_trash->loadTrash();
    }
}

void TrashPageState::tap(const QString &id) {
    // Outside selection mode a tap changes nothing here.
    if (m_selection && m_selection->selectionMode()) {
        m_selection->toggleCardSelection(id);
    }
}

void TrashPageState::longPress() {
    if (m_selection && !m_selection->selectionMode()) {
        m_selection->startCardSelection();
    }
}

void TrashPageState::clearSelection() {
    if (m_selection) {
        m_selection->clearCardSelection();
    }
}

void TrashPageState::selectAll() {
    // Only a Ready list is offered, so Select all never picks stale rows left by an error.
    if (m_trash && m_selection && m_trash->holdsData()) {
        m_selection->selectAllCards(m_trash->allIds());
    }
}

QStringList TrashPageState::selectedTrashIds() const {
    return trashIdsAmong(selectedIds());
}

QStringList TrashPageState::trashIdsAmong(const QStringList &ids) const {
    return m_trash ? m_trash->trashIdsAmong(ids) : QStringList();
}

void TrashPageState::restoreSelected() {
    if (m_trash) {
        // Raw selected ids are passed; the notifier itself keeps only those in the loaded trash.
        // The selection ends at once, before the backend answers.
        m_trash->restoreTrashedCardsAsync(selectedIds());
    }
    clearSelection();
}

void TrashPageState::restoreOne(const QString &id) {
    restoreOneAsync(id);
}

QCoro::Task<> TrashPageState::restoreOneAsync(QString id) {
    // The trash and the snack bars outlive the page: the message still comes after it has gone.
    const QPointer<TrashNotifier> trash = m_trash;
    const QPointer<SnackBarController> snackBars = m_snackBars;
    if (!trash) {
        co_return;
    }
    QStringList ids;
    ids.append(std::move(id));
    const TrashNotifier::Outcome outcome = co_await trash->restoreTrashedCardsAsync(std::move(ids));
    if (!snackBars) {
        co_return;
    }
    // Nothing and Gone show no message; Failed reads the error the trash stored, with the fallback
    // text when describeError has no sentence for it.
    if (outcome == TrashNotifier::Outcome::Done) {
        snackBars->show(QStringLiteral("Закладка восстановлена"));
    } else if (outcome == TrashNotifier::Outcome::Failed && trash) {
        snackBars->show(describeError(trash->error(), QStringLiteral("Не удалось восстановить закладку.")));
    }
}

void TrashPageState::deleteForever(const QStringList &ids) {
    if (m_trash) {
        m_trash->deleteTrashedCardsAsync(ids);
    }
    clearSelection();
}

void TrashPageState::emptyTrash() {
    if (m_trash) {
        // Unlike the other actions, emptying the trash leaves the selection as it is.
        m_trash->purgeTrashAsync();
    }
}

} // namespace tavrin
