/*
 * Loads the statistics figures for the QML screen and exposes them as properties. A load starts
 * once the component is complete. Each load takes a new generation number, so only the latest
 * load's result is applied, and changed is emitted when the status enters Loading and again when a
 * result lands.
 */
#include "cards/core/statistics/statistics_page_state.h"

#include "common/describe_error.h"
#include "platform/backend/backend_client.h"
#include "platform/microtask.h"
#include "platform/state/provider_scope.h"

#include <QVariantMap>
#include <optional>

namespace tavrin {

StatisticsPageState::StatisticsPageState(QObject *parent)
    : StatisticsPageState(ProviderScope::current() ? ProviderScope::current()->get<BackendClient>() : nullptr,
                          &DateTime::nowUtc, parent) {}

StatisticsPageState::StatisticsPageState(BackendClient *backend, Clock clock, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_clock(std::move(clock)) {}

void StatisticsPageState::componentComplete() {
    postMicrotask(this, [this] { load(); });
}

void StatisticsPageState::load() {
    // The task is not kept; loadAsync checks on its own whether its result still applies.
    loadAsync();
}

QCoro::Task<> StatisticsPageState::loadAsync() {
    // E.g. a reload while the first load is pending takes generation 2, so when the first finishes
    // with 1 it returns without touching the state.
    const quint64 generation = ++m_generation;
    const QPointer<StatisticsPageState> self(this);
    // A reload while already loading emits no extra signal.
    if (m_status != Loading) {
        m_status = Loading;
        emit changed();
    }
    std::optional<CardStatistics> figures;
    QString error;
    if (!m_backend) {
        error = QStringLiteral("Ошибка.");
    } else {
        try {
            CardStatistics loaded = co_await loadCardStatistics(*m_backend, m_clock());
            figures = std::move(loaded);
        } catch (...) {
            error = describeError(std::current_exception(), QStringLiteral("Ошибка."));
        }
    }
    // The page was destroyed or a newer load started during the await.
    if (!self || generation != m_generation) {
        co_return;
    }
    if (figures) {
        m_figures = std::move(*figures);
        m_errorText.clear();
        m_status = Ready;
    } else {
        // On an error the figures of the last successful load are kept.
        m_errorText = error;
        m_status = Error;
    }
    emit changed();
}

QVariantList StatisticsPageState::entriesForView(const std::vector<StatisticsEntry> &entries) {
    QVariantList list;
    // Shares are relative to the first, most frequent entry; e.g. counts 8 and 4 give 1.0 and 0.5,
    // and a first count of 0 gives every share 0.
    const double first = entries.empty() ? 0.0 : double(entries.front().count);
    for (const StatisticsEntry &entry : entries) {
        list.append(QVariantMap{{QStringLiteral("name"), entry.name},
                                {QStringLiteral("count"), entry.count},
                                {QStringLiteral("share"), first > 0 ? entry.count / first : 0.0}});
    }
    return list;
}

} // namespace tavrin
