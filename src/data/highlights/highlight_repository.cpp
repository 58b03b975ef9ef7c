/*
 * Reads, inserts and removes rows of the highlights table through the backend client's REST
 * builder, one request per call. The read and the insert wrap any failure in a RepositoryError
 * whose text starts with the action's prefix; the removal goes through writeNamedRow, which also
 * turns an answer with no row into a RefusedWrite.
 */
#include "data/highlights/highlight_repository.h"

#include "data/refused_write.h"
#include "data/repository_error.h"
#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
} // namespace

HighlightRepository::HighlightRepository(BackendClient &backend)
    : m_backend(backend) {}

QCoro::Task<std::vector<Highlight>> HighlightRepository::fetchHighlights(std::string cardId) const {
    try {
        RestBuilder request = m_backend.from(QStringLiteral("highlights"));
        // Rows are matched to the card on column bookmark_id; created_at descending with nulls
        // last gives newest first, with undated rows at the end.
        request.select(QStringLiteral("*"))
            .eq(QStringLiteral("bookmark_id"), QString::fromStdString(cardId))
            .order(QStringLiteral("created_at"), rest::Direction::Descending, rest::Nulls::Last);
        const Json rows = co_await request.execute();
        // A non-array answer becomes an error here, so the loop never walks an object's members as
        // if they were rows; the catch then prefixes it.
        if (!rows.is_array()) {
            throw std::runtime_error("the highlights read did not answer with a list");
        }
        std::vector<Highlight> highlights;
        highlights.reserve(rows.size());
        for (const Json &row : rows) {
            highlights.push_back(highlightFromJson(row));
        }
        co_return highlights;
    } catch (...) {
        rethrowWithPrefix("Не удалось загрузить хайлайты: ");
    }
}

QCoro::Task<> HighlightRepository::removeHighlight(std::string highlightId) const {
    RestBuilder request = m_backend.from(QStringLiteral("highlights"));
    request.remove().eq(QStringLiteral("id"), QString::fromStdString(highlightId));
    // The id is handed on so a refusal can name the row; an answer with no row means the delete
    // touched nothing.
    co_await writeNamedRow(std::move(request), std::move(highlightId), "Не удалось удалить хайлайт: ");
}

QCoro::Task<Highlight> HighlightRepository::insertHighlight(std::string cardId, std::string text,
                                                            std::optional<std::string> note,
                                                            std::string color, Json position) const {
    try {
        const auto &session = m_backend.auth().session();
        // Checked before any request is built: with no session, or a session whose user id is
        // empty, nothing is sent.
        if (!session || session->user.id.isEmpty()) {
            throw std::runtime_error("Not signed in");
        }
        if (!position.is_object()) {
            throw std::runtime_error("the position is not an object");
        }
        Json row = {{"bookmark_id", cardId}, {"user_id", session->user.id.toStdString()},
                    {"text", text},          {"note", note ? Json(*note) : Json(nullptr)},
                    {"color", color},        {"position_data", position}};
        RestBuilder request = m_backend.from(QStringLiteral("highlights"));
        // Asking for every column back makes single() return the stored row, with the fields the
        // server fills in.
        request.insert(std::move(row)).select(QStringLiteral("*"));
        const Json inserted = co_await request.single();
        Highlight highlight = highlightFromJson(inserted);
        co_return highlight;
    } catch (...) {
        rethrowWithPrefix("Не удалось создать хайлайт: ");
    }
}

} // namespace tavrin
