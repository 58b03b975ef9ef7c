#pragma once

// Data access for table `highlights`: the read of a card's highlights, a new one, and their
// removal.

#include "models/highlight.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

class HighlightRepository {
public:
    explicit HighlightRepository(BackendClient &backend);

    // Newest first.
    QCoro::Task<std::vector<Highlight>> fetchHighlights(std::string cardId) const;
    QCoro::Task<> removeHighlight(std::string highlightId) const;
    // One row of the signed-in user (no session fails it); `note` none stores null. The position
    // is stored as given and must be an object.
    QCoro::Task<Highlight> insertHighlight(std::string cardId, std::string text,
                                           std::optional<std::string> note, std::string color,
                                           nlohmann::ordered_json position) const;

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
};

} // namespace tavrin
