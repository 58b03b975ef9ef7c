/*
 * Holds the tag list as an AsyncValue and keeps it in step with the repository: loads set it to
 * loading and then to the read's result, while delete and rename write first and then reload. Each
 * operation takes a ticket from m_answers and, after awaiting, checks that the ticket is still
 * current, so an answer overtaken by a later load, write or user change is dropped. Every state
 * change goes through setValue, which emits changed; settled follows each final value, including
 * errors.
 */
#include "data/tags/tag_usage_notifier.h"

#include "data/async_read.h"

#include <QPointer>

namespace tavrin {

TagUsageNotifier::TagUsageNotifier(const TagRepository &repository, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_repository(repository) {}

void TagUsageNotifier::setValue(Value value) {
    m_value = std::move(value);
    emit changed();
}

void TagUsageNotifier::setFailed(std::exception_ptr failure) {
    // The failure is the latest word: a load still out is dropped.
    m_answers.load();
    setValue(failedValue<std::vector<TagUsage>>(failure));
    emit settled();
}

QCoro::Task<> TagUsageNotifier::loadTagsAsync() {
    // The ticket is taken before the value turns to loading, so a load started after this one wins
    // even if this answer arrives last.
    const LateAnswerGuard::Ticket ticket = m_answers.load();
    setValue(Value::loading());
    QCoro::Task<std::vector<TagUsage>> reading = m_repository.fetchUserTags();
    Value read = co_await valueOfRead(std::move(reading));
    // A later load (or a user change) has taken over: its answer is the one to show.
    if (!ticket.current()) {
        co_return;
    }
    setValue(std::move(read));
    emit settled();
}

QCoro::Task<> TagUsageNotifier::deleteTagAsync(std::string tag) {
    // A write that has gone stale drops its failure too, leaving the list to whichever operation
    // replaced it.
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    try {
        co_await m_repository.deleteTagEverywhere(std::move(tag));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket.current()) {
        co_return;
    }
    if (failure) {
        setFailed(failure);
        co_return;
    }
    // After a successful write the list is fetched again under a new load ticket rather than
    // patched locally.
    co_await loadTagsAsync();
}

QCoro::Task<> TagUsageNotifier::renameTagAsync(std::string oldTag, std::string newTag) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    try {
        co_await m_repository.renameTagEverywhere(std::move(oldTag), std::move(newTag));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket.current()) {
        co_return;
    }
    if (failure) {
        setFailed(failure);
        co_return;
    }
    co_await loadTagsAsync();
}

// Returns to loading without fetching anything; the next loadTagsAsync fills the list.
void TagUsageNotifier::invalidate() {
    m_answers.ownerGone();
    setValue(Value::loading());
    emit settled();
}

std::optional<QString> tagRenameTarget(const QString &oldTag, const QString &typed) {
    const QString name = typed.trimmed();
    // The comparison is case-sensitive: with old "work", typing " work " gives none, while " Work"
    // gives "Work".
    if (name.isEmpty() || name == oldTag) {
        return std::nullopt;
    }
    return name;
}

} // namespace tavrin
