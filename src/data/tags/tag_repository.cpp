/*
 * Calls the backend's tag procedures for the signed-in user: each method builds an rpc with the
 * caller's id as `user_uuid`, awaits it, and turns the answer into its result. fetchUserTags
 * converts each answer row with tagUsageFromJson, while the delete and rename calls ignore what
 * comes back. Every method catches any exception, a missing sign-in included, and hands it to
 * rethrowWithPrefix with its own Russian prefix.
 */
#include "data/tags/tag_repository.h"

#include "data/repository_error.h"
#include "models/row_reader.h"
#include "platform/backend/backend_client.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// Every tag procedure names the caller; without a signed-in user there is nobody to name.
Json callerId(const BackendClient &backend) {
    const std::optional<AuthUser> user = backend.auth().currentUser();
    // The runtime_error thrown here reaches the callers' catch-all, so a signed-out call fails
    // with the same prefixed message as a backend failure.
    if (!user) {
        throw std::runtime_error("Not signed in");
    }
    return Json(user->id.toStdString());
}

} // namespace

TagUsage tagUsageFromJson(const Json &row) {
    const RowReader reader("TagUsage", row);
    // A missing or non-numeric count gives no value, and fail then reports the field by name.
    const std::optional<std::int64_t> count = reader.optionalTruncatedInteger("count");
    if (!count) {
        reader.fail("count", "a number");
    }
    // The count is clamped into int's range: -3 becomes 0, and 5000000000 becomes the largest int.
    return {reader.requiredString("tag"),
            static_cast<int>(std::clamp<std::int64_t>(*count, 0, std::numeric_limits<int>::max()))};
}

TagRepository::TagRepository(BackendClient &backend)
    : m_backend(backend) {}

QCoro::Task<std::vector<TagUsage>> TagRepository::fetchUserTags() const {
    try {
        // callerId runs inside the try, so its failure also gets the "Не удалось загрузить теги: "
        // prefix.
        const RestBuilder request =
            m_backend.rpc(QStringLiteral("get_user_tags"), Json{{"user_uuid", callerId(m_backend)}});
        const Json rows = co_await request.execute();
        if (!rows.is_array()) {
            throw std::runtime_error("the tags read did not answer with a list");
        }
        std::vector<TagUsage> tags;
        tags.reserve(rows.size());
        // A single malformed row throws out of tagUsageFromJson and fails the whole read; no
        // partial list is returned.
        for (const Json &row : rows) {
            tags.push_back(tagUsageFromJson(row));
        }
        co_return tags;
    } catch (...) {
        rethrowWithPrefix("Не удалось загрузить теги: ");
    }
}

QCoro::Task<> TagRepository::deleteTagEverywhere(std::string tag) const {
    try {
        Json args = Json::object();
        // The tag is sent unchanged; no trimming or checks happen here.
        args["user_uuid"] = callerId(m_backend);
        args["tag_to_delete"] = tag;
        const RestBuilder request = m_backend.rpc(QStringLiteral("delete_tag"), std::move(args));
        co_await request.execute();
    } catch (...) {
        rethrowWithPrefix("Не удалось удалить тег: ");
    }
}

QCoro::Task<> TagRepository::renameTagEverywhere(std::string oldTag, std::string newTag) const {
    try {
        Json args = Json::object();
        args["user_uuid"] = callerId(m_backend);
        args["old_tag"] = oldTag;
        args["new_tag"] = newTag;
        const RestBuilder request = m_backend.rpc(QStringLiteral("rename_tag"), std::move(args));
        co_await request.execute();
    } catch (...) {
        rethrowWithPrefix("Не удалось переименовать тег: ");
    }
}

} // namespace tavrin
