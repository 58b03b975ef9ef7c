#pragma once

// Writes the backend's row rules may refuse. Under those rules an update, a delete or a
// procedure that may not touch a row answers like one that did, so every write that names rows
// asks which of them it changed: a single-row write asks for its row back, a card procedure
// answers the named cards it let through. Whatever did not come back was refused (or is gone),
// and that is a failure, never a success.

#include "data/repository_error.h"
#include "platform/backend/rest_builder.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavrin {

// The words every refusal's text carries, so that describeError knows it after any prefix.
inline constexpr std::string_view kRefusedMarker = "refused by the row rules";

// A write of which the backend changed none or only some of the named rows. `done` are the rows
// it changed, `refused` the others, both in the order they were named.
class RefusedWrite : public RepositoryError {
public:
    RefusedWrite(const std::string &prefix, std::vector<std::string> done, std::vector<std::string> refused);

    const std::vector<std::string> &done() const noexcept { return m_done; }
    const std::vector<std::string> &refused() const noexcept { return m_refused; }

private:
    std::vector<std::string> m_done;
    std::vector<std::string> m_refused;
};

// Runs an update or delete that names one row (by its id), asking for its `columns` back; the
// row. Throws RefusedWrite with `prefix` when no row came back; other failures get the prefix as
// usual.
QCoro::Task<nlohmann::ordered_json> writeNamedRow(RestBuilder request, std::string id, std::string prefix,
                                                  QString columns = QStringLiteral("id"));

// The named ids split by a procedure's answer (an array of the ids it let through). Throws
// std::runtime_error when the answer is not such an array.
struct SplitIds {
    std::vector<std::string> done;
    std::vector<std::string> refused;
};
SplitIds splitByAnswer(const std::vector<std::string> &named, const nlohmann::ordered_json &answer);

// Throws RefusedWrite with `prefix` when some of the ids were refused.
void throwIfRefused(const SplitIds &split, const std::string &prefix);

} // namespace tavrin
