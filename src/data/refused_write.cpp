/*
 * Builds the RefusedWrite error and the helpers that detect refused writes: writeNamedRow for one
 * row asked back by its id, splitByAnswer and throwIfRefused for procedures that answer the ids
 * they changed.
 */
#include "data/refused_write.h"

#include <stdexcept>
#include <unordered_set>

namespace tavrin {

namespace {

// With prefix "Failed to delete note: " and 1 refused of 1 named this gives "Failed to delete
// note: refused by the row rules: 1 of 1 not changed (...)".
std::string refusalText(const std::string &prefix, std::size_t refused, std::size_t named) {
    return prefix + std::string(kRefusedMarker) + ": " + std::to_string(refused) + " of " +
           std::to_string(named) + " not changed (no right to change them, or they are gone)";
}

} // namespace

RefusedWrite::RefusedWrite(const std::string &prefix, std::vector<std::string> done,
                           std::vector<std::string> refused)
    : RepositoryError(refusalText(prefix, refused.size(), done.size() + refused.size()))
    , m_done(std::move(done))
    , m_refused(std::move(refused)) {}

QCoro::Task<nlohmann::ordered_json> writeNamedRow(RestBuilder request, std::string id, std::string prefix,
                                                  QString columns) {
    nlohmann::ordered_json rows;
    try {
        request.select(columns);
        rows = co_await request.execute();
        // More than one row back for a write that names one id counts as a malformed answer, like
        // a non-array.
        if (!rows.is_array() || rows.size() > 1) {
            throw std::runtime_error("the write did not answer with at most one row");
        }
    } catch (...) {
        rethrowWithPrefix(prefix);
    }
    if (rows.empty()) {
        // Thrown after the catch so the RefusedWrite keeps its own type and a single prefix.
        throw RefusedWrite(prefix, {}, {std::move(id)});
    }
    nlohmann::ordered_json row = rows.front();
    co_return row;
}

SplitIds splitByAnswer(const std::vector<std::string> &named, const nlohmann::ordered_json &answer) {
    if (!answer.is_array()) {
        throw std::runtime_error("the procedure did not answer with the cards it changed");
    }
    std::unordered_set<std::string> passed;
    passed.reserve(answer.size());
    for (const nlohmann::ordered_json &id : answer) {
        if (!id.is_string()) {
            throw std::runtime_error("the procedure answered an id that is not a text");
        }
        passed.insert(id.get<std::string>());
    }
    SplitIds split;
    // Named order is kept and answered ids nobody named are ignored: named a, b, c with answer
    // ["a", "c"] gives done a, c and refused b.
    for (const std::string &id : named) {
        (passed.contains(id) ? split.done : split.refused).push_back(id);
    }
    return split;
}

void throwIfRefused(const SplitIds &split, const std::string &prefix) {
    if (!split.refused.empty()) {
        throw RefusedWrite(prefix, split.done, split.refused);
    }
}

} // namespace tavrin
