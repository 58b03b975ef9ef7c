#pragma once

// Data access for table `notes`: a card's notes, and writing and deleting one. Stateless, so
// every user makes its own.

#include "models/note.h"

#include <QCoro/QCoroTask>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

class NoteRepository {
public:
    explicit NoteRepository(BackendClient &backend);

    // Newest first.
    QCoro::Task<std::vector<Note>> fetchNotes(std::string cardId) const;
    // Stored under the signed-in user, whatever user the note names.
    QCoro::Task<Note> createNote(Note note) const;
    // Writes every field of the note and returns the stored row.
    QCoro::Task<Note> updateNote(Note note) const;
    QCoro::Task<> deleteNote(std::string noteId) const;

private:
    BackendClient &m_backend;
};

} // namespace tavrin
