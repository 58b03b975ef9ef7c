/*
 * Reads, creates, updates and deletes rows of the notes table through the backend client, building
 * a fresh request per call. Failures reach the caller as a RepositoryError prefixed with the
 * action; update and delete go through writeNamedRow, so a write the row rules refuse comes out as
 * a RefusedWrite.
 */
#include "data/notes/note_repository.h"

#include "data/refused_write.h"
#include "data/repository_error.h"
#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
const QString kNotes = QStringLiteral("notes");
} // namespace

NoteRepository::NoteRepository(BackendClient &backend)
    : m_backend(backend) {}

QCoro::Task<std::vector<Note>> NoteRepository::fetchNotes(std::string cardId) const {
    try {
        RestBuilder request = m_backend.from(kNotes);
        request.select(QStringLiteral("*"))
            .eq(QStringLiteral("bookmark_id"), QString::fromStdString(cardId))
            .order(QStringLiteral("created_at"), rest::Direction::Descending, rest::Nulls::Last);
        const Json rows = co_await request.execute();
        if (!rows.is_array()) {
            throw std::runtime_error("the notes read did not answer with a list");
        }
        std::vector<Note> notes;
        notes.reserve(rows.size());
        for (const Json &row : rows) {
            notes.push_back(noteFromJson(row));
        }
        co_return notes;
    } catch (...) {
        rethrowWithPrefix("Failed to fetch notes: ");
    }
}

QCoro::Task<Note> NoteRepository::createNote(Note note) const {
    try {
        Json row = noteToInsertJson(note);
        const std::optional<AuthUser> user = m_backend.auth().currentUser();
        // Set here over whatever the insert JSON carries; with no current user the column is sent
        // as null.
        row["user_id"] = user ? Json(user->id.toStdString()) : Json(nullptr);
        RestBuilder request = m_backend.from(kNotes);
        request.insert(std::move(row)).select(QStringLiteral("*"));
        const Json stored = co_await request.single();
        co_return noteFromJson(stored);
    } catch (...) {
        rethrowWithPrefix("Failed to create note: ");
    }
}

QCoro::Task<Note> NoteRepository::updateNote(Note note) const {
    const std::string prefix = "Failed to update note: ";
    RestBuilder request = m_backend.from(kNotes);
    request.update(noteToJson(note)).eq(QStringLiteral("id"), QString::fromStdString(note.id));
    // Outside the try: writeNamedRow already prefixes its failures, and passing a RefusedWrite
    // through rethrowWithPrefix would prefix it twice and make it a plain RepositoryError.
    const Json stored = co_await writeNamedRow(std::move(request), note.id, prefix, QStringLiteral("*"));
    try {
        // Only the parse of the returned row can still fail here; its failure gets the same
        // prefix.
        co_return noteFromJson(stored);
    } catch (...) {
        rethrowWithPrefix(prefix);
    }
}

QCoro::Task<> NoteRepository::deleteNote(std::string noteId) const {
    RestBuilder request = m_backend.from(kNotes);
    request.remove().eq(QStringLiteral("id"), QString::fromStdString(noteId));
    // As with the update, an answer with no row means nothing was deleted and is reported as
    // refused.
    co_await writeNamedRow(std::move(request), std::move(noteId), "Failed to delete note: ");
}

} // namespace tavrin
