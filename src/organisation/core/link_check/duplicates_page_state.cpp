/*
 * Backs the duplicates page with a list model of duplicate groups and a page state that fetches
 * them through the link-check run's repository. Trash actions move every card but the first of
 * each group through the card list. As on the broken-links page, a generation number lets only the
 * newest fetch update the groups. Status is announced on every update because the trash count
 * follows the groups. A busy flag keeps trash actions one at a time, and each ends with a message
 * and a reload.
 */
#include "organisation/core/link_check/duplicates_page_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/cards/card_list_notifier.h"
#include "organisation/core/link_check/link_check_run.h"
#include "platform/microtask.h"
#include "platform/state/provider_scope.h"

#include <algorithm>

namespace tavrin {

// Each group of n ids adds n - 1, never below zero: groups of sizes 3, 1 and 0 give 2 + 0 + 0 = 2.
int duplicatesToTrash(const std::vector<DuplicateGroup> &groups) {
    int count = 0;
    for (const DuplicateGroup &group : groups) {
        count += std::max(0, static_cast<int>(group.bookmarkIds.size()) - 1);
    }
    return count;
}

int DuplicateGroupModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_groups.size());
}

QVariant DuplicateGroupModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const DuplicateGroup &group = m_groups[static_cast<std::size_t>(index.row())];
    const int size = static_cast<int>(group.bookmarkIds.size());
    switch (role) {
    case UrlRole:
        return group.url;
    case SizeRole:
        return size;
    case ExtraRole:
        // The count a trash action removes from this group, by the same rule as duplicatesToTrash.
        return std::max(0, size - 1);
    default:
        return {};
    }
}

QHash<int, QByteArray> DuplicateGroupModel::roleNames() const {
    return {{UrlRole, "url"}, {SizeRole, "size"}, {ExtraRole, "extra"}};
}

void DuplicateGroupModel::setGroups(std::vector<DuplicateGroup> groups) {
    // An equal list causes no reset, so a reload that finds nothing new keeps the view as it is.
    if (groups == m_groups) {
        return;
    }
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
}

DuplicatesPageState::DuplicatesPageState(QObject *parent)
    : QObject(parent) {
    if (ProviderScope *scope = ProviderScope::current()) {
        m_run = scope->get<LinkCheckRun>();
        m_cardList = scope->get<CardListNotifier>();
        m_snackBars = scope->get<SnackBarController>();
    }
    // The run (for its repository) and the card list (for trashing) are both required; without
    // either, the page starts in Error.
    if (!m_run || !m_cardList) {
        m_status = Error;
        m_errorText = QStringLiteral("Ошибка.");
    }
}

DuplicatesPageState::~DuplicatesPageState() = default;

void DuplicatesPageState::componentComplete() {
    postMicrotask(this, [this] { reload(); });
}

void DuplicatesPageState::reload() {
    reloadAsync();
}

QCoro::Task<> DuplicatesPageState::reloadAsync() {
    if (!m_run) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    setStatus(Loading);
    const QPointer<DuplicatesPageState> self(this);
    const QPointer<LinkCheckRun> run = m_run;
    std::vector<DuplicateGroup> groups;
    std::exception_ptr failure;
    try {
        std::vector<DuplicateGroup> fetched = co_await run->repository().fetchDuplicateGroups();
        groups = std::move(fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    if (failure) {
        m_groups.setGroups({});
        setStatus(Error, describeError(failure, QStringLiteral("Ошибка.")));
        co_return;
    }
    const bool empty = groups.empty();
    m_groups.setGroups(std::move(groups));
    setStatus(empty ? Empty : Ready);
}

void DuplicatesPageState::trashGroup(int row) {
    if (row >= 0 && row < m_groups.rowCount()) {
        // The group is copied into its own list, so a reload that replaces the groups during the
        // trash cannot change what is removed.
        trashAsync({m_groups.groups()[static_cast<std::size_t>(row)]});
    }
}

void DuplicatesPageState::trashAll() {
    trashAsync(m_groups.groups());
}

QString DuplicatesPageState::trashAllQuestion() const {
    return QStringLiteral(
               "Переместить в корзину %1 дублей? Из каждой группы останется самая старая карточка; "
               "убранные можно вернуть из корзины.")
        .arg(trashCount());
}

QCoro::Task<> DuplicatesPageState::trashAsync(std::vector<DuplicateGroup> groups) {
    // A second action while one is running is dropped, not queued.
    if (!m_cardList || m_busy) {
        co_return;
    }
    setBusy(true);
    const QPointer<DuplicatesPageState> self(this);
    const QPointer<CardListNotifier> cardList = m_cardList;
    const QPointer<SnackBarController> bars = m_snackBars;
    int trashed = 0;
    int missed = 0;
    for (const DuplicateGroup &group : groups) {
        // A group of fewer than two ids has nothing to remove. Once the card list is gone, the
        // remaining groups are skipped without being counted as missed.
        if (group.bookmarkIds.size() < 2 || !cardList) {
            continue;
        }
        QStringList ids;
        // Starting at 1 keeps the first id of each group.
        for (std::size_t i = 1; i < group.bookmarkIds.size(); ++i) {
            ids.append(QString::fromStdString(group.bookmarkIds[i]));
        }
        const int named = static_cast<int>(ids.size());
        const CardListNotifier::WriteReport report =
            co_await cardList->moveCardsToTrashReported(std::move(ids));
        trashed += report.done;
        // Ids the report does not count as done are counted as missed: 3 named and 2 done add 1.
        missed += named - report.done;
    }
    // The message has its own guard, so it is shown even when the page is already gone.
    if (bars) {
        QString text = QStringLiteral("В корзину: %1 (можно вернуть)").arg(trashed);
        if (missed > 0) {
            text += QStringLiteral(" · не удалось: %1").arg(missed);
        }
        bars->show(text);
    }
    // When the page is gone, busy is left as it was and no reload runs.
    if (!self) {
        co_return;
    }
    setBusy(false);
    reload();
}

// Announced even when the status stays: the groups, and with them the count, may have changed.
void DuplicatesPageState::setStatus(Status status, QString errorText) {
    m_status = status;
    m_errorText = std::move(errorText);
    emit statusChanged();
}

void DuplicatesPageState::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

} // namespace tavrin
