/*
 * Keeps the collection list and the set of expanded tree ids for the navigation.
 * CollectionListNotifier loads lazily: the first value() queues start() as a microtask, which runs
 * loadCollectionsAsync and stores the repository's answer as data or error. Every write first
 * awaits the repository, then patches the held list only when its LateAnswerGuard ticket is still
 * current and the list is settled data. The non-throwing create, update and delete variants hand
 * failures to the reporter, while the OrThrow and publishing calls pass them on.
 * ExpandedCollectionsNotifier reads its id list from preferences when built and writes the whole
 * list back on each toggle or collapse.
 */
#include "data/collections/collection_list_notifier.h"

#include "common/describe_error.h"
#include "data/async_read.h"
#include "platform/microtask.h"
#include "platform/preferences.h"

#include <QPointer>
#include <algorithm>

namespace tavrin {

CollectionListNotifier::CollectionListNotifier(const CollectionRepository &repository, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_repository(repository) {}

// The m_started check means only the first read queues a load. Later reads, including those during
// loading, return the held state unchanged.
const CollectionListNotifier::Value &CollectionListNotifier::value() {
    if (!m_started) {
        start();
    }
    return m_value;
}

std::optional<Collection> CollectionListNotifier::find(const std::string &id) const {
    // Only a settled list is searched. While loading, nothing is found even if valueOrNull still
    // yields a list. A match is returned as a copy of the first row with that id.
    if (const std::vector<Collection> *list = m_value.valueOrNull(); list && !m_value.isLoading()) {
        const auto found =
            std::find_if(list->begin(), list->end(), [&id](const Collection &held) { return held.id == id; });
        if (found != list->end()) {
            return *found;
        }
    }
    return std::nullopt;
}

void CollectionListNotifier::start() {
    m_started = true;
    // The ticket is taken now, so if the guard moves on before the microtask runs, the queued load
    // is skipped instead of racing a newer one.
    const LateAnswerGuard::Ticket ticket = m_answers.snapshot();
    postMicrotask(this, [this, ticket] {
        if (ticket.current()) {
            loadCollectionsAsync();
        }
    });
}

void CollectionListNotifier::setValue(Value value) {
    m_value = std::move(value);
    emit changed();
}

QCoro::Task<> CollectionListNotifier::loadCollectionsAsync() {
    // This is set here as well, so a direct loadCollections() call keeps a later value() from
    // queuing a second load.
    m_started = true;
    const LateAnswerGuard::Ticket ticket = m_answers.load();
    // Watchers see loading before the read starts, so a reload shows as loading rather than as
    // stale data.
    setValue(Value::loading());
    QCoro::Task<std::vector<Collection>> reading = m_repository.fetchCollections();
    // valueOfRead folds the repository's failure into the value, so a failed load ends in the
    // error state instead of throwing out of this coroutine.
    Value read = co_await valueOfRead(std::move(reading));
    // A later load, or another user, has taken over.
    if (!ticket.current()) {
        co_return;
    }
    setValue(std::move(read));
    // settled follows only a kept answer. A dropped answer emits nothing.
    emit settled();
}

void CollectionListNotifier::patch(const std::function<void(std::vector<Collection> &)> &change) {
    // Writes that end while the list is loading or failed change nothing. The next load brings the
    // backend's rows, and the write shows up there.
    if (m_value.isLoading() || m_value.hasError() || !m_value.hasValue()) {
        return;
    }
    // The change works on a copy, and setValue then replaces the whole value, so watchers get one
    // changed signal per write.
    std::vector<Collection> list = m_value.value();
    change(list);
    setValue(Value::data(std::move(list)));
}

void CollectionListNotifier::report(const std::exception_ptr &failure, const QString &fallback) const {
    if (m_reportFailure) {
        m_reportFailure(describeError(failure, fallback));
    }
}

// The repository call is awaited outside any try, so its exception leaves this coroutine before
// patch runs and the list stays as it was.
QCoro::Task<Collection> CollectionListNotifier::createCollectionOrThrow(Collection collection) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    Collection stored = co_await m_repository.createCollection(std::move(collection));
    if (ticket.current()) {
        // A reload that ended meanwhile may hold the new row already.
        patch([&stored](std::vector<Collection> &list) {
            const auto held = std::find_if(list.begin(), list.end(),
                                           [&stored](const Collection &row) { return row.id == stored.id; });
            // For example, a reload that already brought row "x" leaves the list with one "x"
            // replaced by the stored row, not two.
            if (held == list.end()) {
                list.push_back(stored);
            } else {
                *held = stored;
            }
        });
    }
    co_return stored;
}

QCoro::Task<Collection> CollectionListNotifier::updateCollectionOrThrow(Collection collection) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    Collection stored = co_await m_repository.updateCollection(std::move(collection));
    if (ticket.current()) {
        // An id the held list lacks is not added. Only rows already present take the stored
        // values.
        patch([&stored](std::vector<Collection> &list) {
            for (Collection &held : list) {
                if (held.id == stored.id) {
                    held = stored;
                }
            }
        });
    }
    co_return stored;
}

QCoro::Task<std::optional<Collection>> CollectionListNotifier::createCollection(Collection collection) {
    // This ticket is separate from the one inside createCollectionOrThrow and decides only whether
    // the failure is reported. A failure always yields none.
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::optional<Collection> stored;
    std::exception_ptr failure;
    try {
        Collection row = co_await createCollectionOrThrow(std::move(collection));
        stored = std::move(row);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ticket.current() && failure) {
        report(failure, QStringLiteral("Не удалось создать коллекцию."));
    }
    co_return stored;
}

QCoro::Task<std::optional<Collection>> CollectionListNotifier::updateCollection(Collection collection) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::optional<Collection> stored;
    std::exception_ptr failure;
    try {
        Collection row = co_await updateCollectionOrThrow(std::move(collection));
        stored = std::move(row);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ticket.current() && failure) {
        report(failure, QStringLiteral("Не удалось сохранить коллекцию."));
    }
    co_return stored;
}

QCoro::Task<bool> CollectionListNotifier::deleteCollection(std::string id) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    try {
        co_await m_repository.deleteCollection(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // A stale answer returns false even when the backend did delete the row, and the list is left
    // untouched.
    if (!ticket.current()) {
        co_return false;
    }
    if (failure) {
        report(failure, QStringLiteral("Не удалось удалить коллекцию."));
        co_return false;
    }
    // For example, deleting A where B has parentId A removes A and resets B's parentId, so B is
    // drawn at the top level.
    patch([&id](std::vector<Collection> &list) {
        std::erase_if(list, [&id](const Collection &held) { return held.id == id; });
        for (Collection &held : list) {
            if (held.parentId == id) {
                held.parentId.reset();
            }
        }
    });
    co_return true;
}

QCoro::Task<std::string> CollectionListNotifier::makeCollectionPublic(std::string id) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    // Failures propagate to the caller. Only a current, successful answer marks the row public and
    // stores the slug.
    std::string slug = co_await m_repository.makeCollectionPublic(id);
    if (ticket.current()) {
        patch([&id, &slug](std::vector<Collection> &list) {
            for (Collection &held : list) {
                if (held.id == id) {
                    held.isPublic = true;
                    held.publicSlug = slug;
                }
            }
        });
    }
    co_return slug;
}

QCoro::Task<> CollectionListNotifier::makeCollectionPrivate(std::string id) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    co_await m_repository.makeCollectionPrivate(id);
    if (ticket.current()) {
        patch([&id](std::vector<Collection> &list) {
            for (Collection &held : list) {
                if (held.id == id) {
                    held.isPublic = false;
                    held.publicSlug.reset();
                }
            }
        });
    }
}

// ownerGone moves the guard on, so loads and writes still in flight no longer patch or replace
// this state. The value drops back to loading and settled is emitted. A new load starts at once
// only when someone watches; otherwise the next value() starts it.
void CollectionListNotifier::invalidate() {
    m_answers.ownerGone();
    m_started = false;
    setValue(Value::loading());
    emit settled();
    if (watchers() > 0) {
        start();
    }
}

ExpandedCollectionsNotifier::ExpandedCollectionsNotifier(Preferences &preferences, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_preferences(preferences) {
    // The returned task is not awaited. The list stays empty until preferences answer.
    loadExpandedCollections();
}

// Equal lists emit nothing, so reloading the same stored set does not redraw the tree.
void ExpandedCollectionsNotifier::set(QStringList ids) {
    if (ids != m_ids) {
        m_ids = std::move(ids);
        emit changed();
    }
}

QCoro::Task<> ExpandedCollectionsNotifier::loadExpandedCollections() {
    // The QPointer lets the coroutine see that the notifier was destroyed while preferences were
    // read, and then skip set().
    QPointer<ExpandedCollectionsNotifier> self(this);
    const std::optional<QStringList> stored =
        co_await m_preferences.readStringList(QString::fromLatin1(preferenceKey));
    if (self) {
        QStringList ids = stored.value_or(QStringList());
        // Stored duplicates are dropped, so one toggle always removes an id completely.
        ids.removeDuplicates();
        set(std::move(ids));
    }
}

QCoro::Task<> ExpandedCollectionsNotifier::toggleExpanded(QString id) {
    QStringList ids = m_ids;
    // removeAll returns the number removed, and zero means the id was absent. For example,
    // ["a","b"] toggling "a" gives ["b"], and toggling "c" gives ["a","b","c"].
    if (!ids.removeAll(id)) {
        ids.append(id);
    }
    set(ids);
    co_await m_preferences.writeStringList(QString::fromLatin1(preferenceKey), ids);
}

QCoro::Task<> ExpandedCollectionsNotifier::collapseAll() {
    set({});
    co_await m_preferences.writeStringList(QString::fromLatin1(preferenceKey), QStringList());
}

} // namespace tavrin
