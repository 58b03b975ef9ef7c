#pragma once

// highlightsProvider: the highlights of one card (a family member per card id, kept while the
// application runs), newest first. A reload shows loading, then the list or the failure. Writes
// reload the list afterwards; a failed write leaves the list as it was and reaches the caller, so
// the screen that asked can keep the user's input and say what went wrong.

#include "data/highlights/highlight_repository.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace tavrin {

class HighlightsNotifier : public ProviderBase {
    Q_OBJECT

public:
    using Value = AsyncValue<std::vector<Highlight>>;

    HighlightsNotifier(BackendClient &backend, std::string cardId, QObject *parent = nullptr);

    const Value &value() const noexcept { return m_value; }
    const std::string &cardId() const noexcept { return m_cardId; }

    QCoro::Task<> reloadHighlights();
    // Throw the repository's failure; the list stays.
    QCoro::Task<> addHighlight(std::string text, std::optional<std::string> note, std::string color,
                               nlohmann::ordered_json position);
    QCoro::Task<> deleteHighlight(std::string highlightId);

    void invalidate() override;

protected:
    void dispose() override {}

private:
    void setValue(Value value);

    HighlightRepository m_repository;
    std::string m_cardId;
    Value m_value = Value::loading();
    quint64 m_generation = 0;
};

} // namespace tavrin
