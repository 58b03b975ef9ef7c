#pragma once

// collectionListProvider: every collection the signed-in user sees (own ones and those shared
// with them), in the order the backend sent them, with the writes to table `collections` applied
// to the held list as soon as the backend has accepted them. Beside it the two small pieces of
// navigation state: the expanded tree nodes (kept under `expanded_collections`) and the selected
// collection (memory only).
//
// A failed create, update or delete leaves the loaded list as it was and is reported through the
// failure hook (a snack bar in the application); only a failed load puts the list into its error
// state. Publishing and unpublishing throw their failures to the caller.

#include "data/collections/collection_repository.h"
#include "data/late_answers.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"
#include "platform/state/state_provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tavrin {

class Preferences;

class CollectionListNotifier : public ProviderBase {
    Q_OBJECT

public:
    using Value = AsyncValue<std::vector<Collection>>;
    // Shows the Russian sentence of a failed write to the user.
    using FailureReporter = std::function<void(const QString &message)>;

    explicit CollectionListNotifier(const CollectionRepository &repository, QObject *parent = nullptr);

    void setFailureReporter(FailureReporter reporter) { m_reportFailure = std::move(reporter); }

    // The state; the first read queues the load as a microtask.
    const Value &value();
    const Value &peek() const noexcept { return m_value; }
    // The held collection of `id`, or none.
    std::optional<Collection> find(const std::string &id) const;

    QCoro::Task<> loadCollectionsAsync();
    void loadCollections() { loadCollectionsAsync(); }
    // The stored row, or none when the backend refused (reported, list unchanged).
    QCoro::Task<std::optional<Collection>> createCollection(Collection collection);
    QCoro::Task<std::optional<Collection>> updateCollection(Collection collection);
    // The same writes for a caller that shows the failure itself (the edit dialog): the
    // repository's failure is thrown, not reported, and the list is unchanged.
    QCoro::Task<Collection> createCollectionOrThrow(Collection collection);
    QCoro::Task<Collection> updateCollectionOrThrow(Collection collection);
    // True when the backend deleted it. Its sub-collections move to the top level in the held
    // list, as they do on the backend.
    QCoro::Task<bool> deleteCollection(std::string id);
    // The slug; throws the repository's failure.
    QCoro::Task<std::string> makeCollectionPublic(std::string id);
    QCoro::Task<> makeCollectionPrivate(std::string id);

    // Back to loading; reads again at once when watched, else on the next read.
    void invalidate() override;

protected:
    void dispose() override {}

private:
    void start();
    void setValue(Value value);
    // Applies `change` to the held list when there is one.
    void patch(const std::function<void(std::vector<Collection> &)> &change);
    void report(const std::exception_ptr &failure, const QString &fallback) const;

    const CollectionRepository &m_repository;
    FailureReporter m_reportFailure;
    Value m_value = Value::loading();
    bool m_started = false;
    // Loads and writes drop answers that no longer belong (a later load, another user).
    LateAnswerGuard m_answers;
};

// expandedCollectionsProvider: the ids of the expanded tree nodes, in the order they were
// expanded. Ids of deleted collections stay; they expand nothing.
class ExpandedCollectionsNotifier : public ProviderBase {
    Q_OBJECT

public:
    static constexpr const char *preferenceKey = "expanded_collections";

    explicit ExpandedCollectionsNotifier(Preferences &preferences, QObject *parent = nullptr);

    const QStringList &value() const noexcept { return m_ids; }
    bool contains(const QString &id) const { return m_ids.contains(id); }

    QCoro::Task<> loadExpandedCollections();
    // Adds the id when absent, removes it when present; stores the whole set.
    QCoro::Task<> toggleExpanded(QString id);
    // Nothing expanded, also after a restart.
    QCoro::Task<> collapseAll();

    // The stored set is the user's view state, not their data: reading it again is all.
    void invalidate() override { loadExpandedCollections(); }

protected:
    void dispose() override {}

private:
    void set(QStringList ids);

    Preferences &m_preferences;
    QStringList m_ids;
};

// selectedCollectionProvider: the collection chosen in the navigation, or none.
class SelectedCollectionProvider : public StateProvider<std::optional<QString>> {
public:
    explicit SelectedCollectionProvider(QObject *parent = nullptr)
        : StateProvider<std::optional<QString>>([] { return std::optional<QString>(); }, Lifetime::KeepAlive,
                                                parent) {}
};

} // namespace tavrin
