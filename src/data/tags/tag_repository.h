#pragma once

// The tag procedures of the backend: the signed-in user's tags with their card counts, and
// renaming or deleting a tag on all of the user's cards. Failures come out as RepositoryError
// with a Russian prefix ("Не удалось загрузить теги: " and so on).

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

// One tag and the number of cards that carry it.
struct TagUsage {
    std::string tag;
    int count = 0;

    bool operator==(const TagUsage &) const = default;
};

// One row of get_user_tags: `tag` a text, `count` a number (a fraction is cut to its integer
// part). Throws FormatError for anything else.
TagUsage tagUsageFromJson(const nlohmann::ordered_json &row);

class TagRepository {
public:
    explicit TagRepository(BackendClient &backend);

    QCoro::Task<std::vector<TagUsage>> fetchUserTags() const;
    QCoro::Task<> deleteTagEverywhere(std::string tag) const;
    QCoro::Task<> renameTagEverywhere(std::string oldTag, std::string newTag) const;

private:
    BackendClient &m_backend;
};

} // namespace tavrin
