#pragma once

// Data access for table `highlights`: the read of a card's highlights and their removal. The
// insert belongs to the document viewer.

#include "models/highlight.h"

#include <QCoro/QCoroTask>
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

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
};

} // namespace tavrin
