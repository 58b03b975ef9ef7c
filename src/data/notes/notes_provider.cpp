/*
 * Builds the per-card notes provider on FutureProvider, whose fetch runs a NoteRepository read for
 * the card, and fetches again when a failed result meets its first watcher.
 */
#include "data/notes/notes_provider.h"

#include "data/notes/note_repository.h"

namespace tavrin {

namespace {

QCoro::Task<std::vector<Note>> fetchNotesOf(BackendClient *backend, std::string cardId) {
    const NoteRepository repository(*backend);
    std::vector<Note> notes = co_await repository.fetchNotes(std::move(cardId));
    co_return notes;
}

} // namespace

NotesProvider::NotesProvider(BackendClient &backend, QString cardId, QObject *parent)
    : FutureProvider<std::vector<Note>>(
          [backend = &backend, id = cardId.toStdString()] { return fetchNotesOf(backend, id); },
          Lifetime::KeepAlive, parent) {
    connect(this, &ProviderBase::watchersChanged, this, [this] {
        // A count of exactly 1 means a view has just started watching; a settled error is dropped
        // then so the notes are fetched anew.
        if (watchers() == 1 && peek().hasError() && !peek().isLoading()) {
            invalidate();
        }
    });
}

} // namespace tavrin
