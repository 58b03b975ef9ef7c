#pragma once

// tagUsageProvider: the signed-in user's tags with their counts. Building it fetches nothing; the
// tags page loads it on every visit, so the card editor's suggestions are there only after that.
// Renaming and deleting reload the list; any failure turns it into its error state.

#include "data/late_answers.h"
#include "data/tags/tag_repository.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

namespace tavrin {

class TagUsageNotifier : public ProviderBase {
    Q_OBJECT

public:
    using Value = AsyncValue<std::vector<TagUsage>>;

    explicit TagUsageNotifier(const TagRepository &repository, QObject *parent = nullptr);

    const Value &value() const noexcept { return m_value; }

    QCoro::Task<> loadTagsAsync();
    QCoro::Task<> deleteTagAsync(std::string tag);
    QCoro::Task<> renameTagAsync(std::string oldTag, std::string newTag);

    void invalidate() override;

protected:
    void dispose() override {}

private:
    void setValue(Value value);
    void setFailed(std::exception_ptr failure);

    const TagRepository &m_repository;
    Value m_value = Value::loading();
    // Loads and writes drop answers that no longer belong (a later load, another user).
    LateAnswerGuard m_answers;
};

// The new name a rename dialog's text asks for: the text without surrounding white space, or
// none when that is empty or the old name itself (nothing to send).
std::optional<QString> tagRenameTarget(const QString &oldTag, const QString &typed);

} // namespace tavrin
