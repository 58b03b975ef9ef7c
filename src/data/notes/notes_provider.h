#pragma once

// The notes of one card (a family member per card id): fetched on first read, kept until
// invalidated. A failed read is not kept: the next view that opens the notes reads them again.

#include "models/note.h"
#include "platform/state/future_provider.h"

#include <QString>
#include <vector>

namespace tavrin {

class BackendClient;

class NotesProvider : public FutureProvider<std::vector<Note>> {
public:
    NotesProvider(BackendClient &backend, QString cardId, QObject *parent = nullptr);
};

} // namespace tavrin
