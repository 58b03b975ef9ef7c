/*
 * Keeps the notes of one card for QML and stores the editor's results. Reads go through a keyed
 * watch on the notes provider for the current card id. held() is the only path to the loaded list,
 * and notes, count, find and contentOf all build on it. Writes build a Note with the free helpers,
 * send it through a NoteRepository on the scope's backend, then invalidate the provider so every
 * view reloads. A counter behind busy lets writes overlap.
 */
#include "cards/core/card_notes.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/data_providers.h"
#include "data/notes/note_repository.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

#include <QDateTime>

namespace tavrin {

// Only the trimmed text is stored, and both timestamps get the same `now`. For example, "  hi\n"
// gives content "hi", while "   " gives no note.
std::optional<Note> newNoteFromText(const QString &cardId, const QString &text, const DateTime &now) {
    const QString content = text.trimmed();
    if (content.isEmpty()) {
        return std::nullopt;
    }
    Note note;
    note.bookmarkId = cardId.toStdString();
    note.content = content.toStdString();
    note.createdAt = now;
    note.updatedAt = now;
    return note;
}

// A blank edit gives no note rather than an empty one, so a note can never be cleared to nothing
// through the editor.
std::optional<Note> editedNoteFromText(const Note &note, const QString &text, const DateTime &now) {
    const QString content = text.trimmed();
    if (content.isEmpty()) {
        return std::nullopt;
    }
    return copyNoteWithContent(note, content.toStdString(), now);
}

// The lambda maps a card id to the scope's notes provider for that id, or to null when there is no
// current scope or no DataProviders in it. Without a scope, the snack bar and backend also stay
// null: writes then return false and failures show nothing.
CardNotesState::CardNotesState(QObject *parent)
    : QObject(parent)
    , m_provider(
          [](const QString &cardId) -> NotesProvider * {
              ProviderScope *scope = ProviderScope::current();
              DataProviders *data = scope ? scope->get<DataProviders>() : nullptr;
              return data ? &data->notes(cardId) : nullptr;
          },
          this, &CardNotesState::notesChanged) {
    if (ProviderScope *scope = ProviderScope::current()) {
        m_snackBars = scope->get<SnackBarController>();
        m_backend = scope->get<BackendClient>();
    }
}

CardNotesState::~CardNotesState() = default;

// Signals only when setKey reports a change, so setting the same id again causes no reload
// notifications.
void CardNotesState::setCardId(const QString &id) {
    if (m_provider.setKey(id)) {
        emit cardIdChanged();
        emit notesChanged();
    }
}

// The watch is completed only once QML has set every property, so a cardId given in QML is known
// before the provider is looked up.
void CardNotesState::componentComplete() {
    m_provider.complete();
    emit notesChanged();
}

CardNotesState::Status CardNotesState::status() const {
    using Watched = decltype(m_provider)::Status;
    // The assert keeps both enums numbered alike, which makes the cast below a direct mapping.
    static_assert(int(Watched::Loading) == Loading && int(Watched::Ready) == Ready &&
                  int(Watched::Error) == Error);
    return Status(m_provider.status(m_backend != nullptr));
}

// Gives null when there is no provider, nothing is loaded yet, or the value carries an error. In
// each of those cases notes is empty, count is 0 and find finds nothing.
const std::vector<Note> *CardNotesState::held() const {
    if (!m_provider) {
        return nullptr;
    }
    const AsyncValue<std::vector<Note>> &value = m_provider->peek();
    return value.hasValue() && !value.hasError() ? &value.value() : nullptr;
}

QVariantList CardNotesState::notes() const {
    QVariantList list;
    if (const std::vector<Note> *notes = held()) {
        for (const Note &note : *notes) {
            list.append(QVariantMap{
                {QStringLiteral("id"), QString::fromStdString(note.id)},
                {QStringLiteral("content"), QString::fromStdString(note.content)},
                {QStringLiteral("highlightText"),
                 QString::fromStdString(note.highlightText.value_or(std::string()))},
                {QStringLiteral("createdAt"), note.createdAt.toQDateTime()},
            });
        }
    }
    return list;
}

int CardNotesState::count() const {
    const std::vector<Note> *notes = held();
    return notes ? static_cast<int>(notes->size()) : 0;
}

// Linear search of the loaded list that returns a copy, so the caller keeps the note even if the
// provider reloads.
std::optional<Note> CardNotesState::find(const QString &noteId) const {
    if (const std::vector<Note> *notes = held()) {
        const std::string key = noteId.toStdString();
        for (const Note &note : *notes) {
            if (note.id == key) {
                return note;
            }
        }
    }
    return std::nullopt;
}

QString CardNotesState::contentOf(const QString &noteId) const {
    const std::optional<Note> note = find(noteId);
    return note ? QString::fromStdString(note->content) : QString();
}

void CardNotesState::saveNote(const QString &noteId, const QString &text) {
    saveNoteAsync(noteId, text);
}

void CardNotesState::deleteNote(const QString &noteId) {
    deleteNoteAsync(noteId);
}

void CardNotesState::showError(const std::exception_ptr &error, const QString &fallback) const {
    if (m_snackBars) {
        m_snackBars->show(describeError(error, fallback));
    }
}

// Counts overlapping writes. With two saves running, m_busy is 2. The first to finish drops it to
// 1, busy stays true and nothing is emitted. Only the steps between 0 and 1 emit busyChanged.
void CardNotesState::setBusy(bool value) {
    const bool before = busy();
    m_busy += value ? 1 : -1;
    if (before != busy()) {
        emit busyChanged();
    }
}

QCoro::Task<bool> CardNotesState::saveNoteAsync(QString noteId, QString text) {
    // Returns before busy is set, so these early failures show no message and leave busy
    // untouched.
    if (!m_backend || m_provider.key().isEmpty()) {
        co_return false;
    }
    const DateTime now = DateTime::nowLocal();
    std::optional<Note> note;
    // An empty id creates a note for the current card. Any other id must be in the loaded list, so
    // an unknown id, like a blank text, returns false.
    if (noteId.isEmpty()) {
        note = newNoteFromText(m_provider.key(), text, now);
    } else if (const std::optional<Note> existing = find(noteId)) {
        note = editedNoteFromText(*existing, text, now);
    }
    if (!note) {
        co_return false;
    }
    // The state or the provider may be destroyed while the request is awaited, and these guards
    // detect that afterwards.
    QPointer<CardNotesState> self(this);
    QPointer<NotesProvider> provider = m_provider.get();
    const NoteRepository repository(*m_backend);
    std::exception_ptr failure;
    setBusy(true);
    try {
        if (noteId.isEmpty()) {
            co_await repository.createNote(std::move(*note));
        } else {
            co_await repository.updateNote(std::move(*note));
        }
        // The provider is invalidated only after the write succeeded, which triggers the reload of
        // every view.
        if (provider) {
            provider->invalidate();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // After destruction, setBusy and the snack bar are skipped because they would touch freed
    // members; the result is still returned.
    if (!self) {
        co_return !failure;
    }
    setBusy(false);
    if (failure) {
        showError(failure, QStringLiteral("Не удалось сохранить заметку."));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> CardNotesState::deleteNoteAsync(QString noteId) {
    // Unlike saving, deleting does not need a card id or the note to be in the loaded list.
    if (!m_backend || noteId.isEmpty()) {
        co_return false;
    }
    QPointer<CardNotesState> self(this);
    QPointer<NotesProvider> provider = m_provider.get();
    const NoteRepository repository(*m_backend);
    std::exception_ptr failure;
    setBusy(true);
    try {
        co_await repository.deleteNote(noteId.toStdString());
        if (provider) {
            provider->invalidate();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return !failure;
    }
    setBusy(false);
    if (failure) {
        showError(failure, QStringLiteral("Не удалось удалить."));
        co_return false;
    }
    co_return true;
}

} // namespace tavrin
