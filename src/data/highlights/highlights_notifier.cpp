/*
 * Holds one card's highlights as an async value and reloads them after each write made through the
 * repository. Every reload and every invalidate bump a generation counter, and a reload whose
 * fetch ends after a newer reload or an invalidate drops its answer.
 */
#include "data/highlights/highlights_notifier.h"

#include "data/repository_error.h"

#include <QPointer>

namespace tavrin {

HighlightsNotifier::HighlightsNotifier(BackendClient &backend, std::string cardId, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_repository(backend)
    , m_cardId(std::move(cardId)) {}

void HighlightsNotifier::setValue(Value value) {
    m_value = std::move(value);
    emit changed();
}

QCoro::Task<> HighlightsNotifier::reloadHighlights() {
    // Taken before the await and compared after it: a reload holding 3 stays silent once a second
    // reload has moved the counter to 4.
    const quint64 generation = ++m_generation;
    setValue(Value::loading());
    // The fetch may end after the notifier is destroyed; the guarded pointer is null then and no
    // member is touched.
    QPointer<HighlightsNotifier> self(this);
    std::optional<std::vector<Highlight>> highlights;
    std::exception_ptr failure;
    try {
        std::vector<Highlight> fetched = co_await m_repository.fetchHighlights(m_cardId);
        highlights = std::move(fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    // A later reload (or a user change) has taken over: its answer is the one to show.
    if (!self || generation != m_generation) {
        co_return;
    }
    setValue(highlights ? Value::data(std::move(*highlights))
                        : Value::error(QString::fromStdString(errorText(failure)), std::nullopt, failure));
    emit settled();
}

QCoro::Task<> HighlightsNotifier::addHighlight(std::string text, std::optional<std::string> note,
                                               std::string color, nlohmann::ordered_json position) {
    QPointer<HighlightsNotifier> self(this);
    // A failed insert throws out of here before the reload, so the shown list and its state stay
    // as they were.
    co_await m_repository.insertHighlight(m_cardId, std::move(text), std::move(note), std::move(color),
                                          std::move(position));
    if (self) {
        co_await reloadHighlights();
    }
}

QCoro::Task<> HighlightsNotifier::deleteHighlight(std::string highlightId) {
    QPointer<HighlightsNotifier> self(this);
    co_await m_repository.removeHighlight(std::move(highlightId));
    if (self) {
        co_await reloadHighlights();
    }
}

void HighlightsNotifier::invalidate() {
    ++m_generation;
    setValue(Value::loading());
    emit settled();
}

} // namespace tavrin
