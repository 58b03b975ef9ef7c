#pragma once

// The notes of one card as its page and its notes panel show them, and the note editor's result
// stored: a new note, an edited note, a deleted note. After every change the card's notes
// provider is invalidated, so every view of the card's notes reloads; nothing keeps its own copy.

#include "models/note.h"
#include "platform/state/keyed_provider_watch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavrin {

class BackendClient;
class NotesProvider;
class SnackBarController;

// The note a text typed into the editor gives: none when the trimmed text is empty. A new note
// carries no id, no owner (the backend sets both) and no quoted passage.
std::optional<Note> newNoteFromText(const QString &cardId, const QString &text, const DateTime &now);
// The note with its content replaced; every other field kept.
std::optional<Note> editedNoteFromText(const Note &note, const QString &text, const DateTime &now);

class CardNotesState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY notesChanged)
    // Newest first; each a map of id, content, highlightText, createdAt (QDateTime).
    Q_PROPERTY(QVariantList notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(int count READ count NOTIFY notesChanged)
    // True while a write runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // While loading or failed the card page counts the notes as none; the panel shows each state.
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CardNotesState(QObject *parent = nullptr);
    ~CardNotesState() override;

    QString cardId() const { return m_provider.key(); }
    void setCardId(const QString &id);
    Status status() const;
    QVariantList notes() const;
    int count() const;
    bool busy() const noexcept { return m_busy > 0; }

    // The editor's result for a new note (empty id) or for the note of `noteId`. A blank text
    // stores nothing. A failure shows "Не удалось сохранить заметку." (or the error's own sentence).
    Q_INVOKABLE void saveNote(const QString &noteId, const QString &text);
    QCoro::Task<bool> saveNoteAsync(QString noteId, QString text);
    // After the user confirmed. A failure shows "Не удалось удалить.".
    Q_INVOKABLE void deleteNote(const QString &noteId);
    QCoro::Task<bool> deleteNoteAsync(QString noteId);
    // The content of a note of the list, for the editor.
    Q_INVOKABLE QString contentOf(const QString &noteId) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void cardIdChanged();
    void notesChanged();
    void busyChanged();

private:
    const std::vector<Note> *held() const;
    std::optional<Note> find(const QString &noteId) const;
    void showError(const std::exception_ptr &error, const QString &fallback) const;
    void setBusy(bool value);

    KeyedProviderWatch<NotesProvider> m_provider;
    QPointer<SnackBarController> m_snackBars;
    BackendClient *m_backend = nullptr;
    int m_busy = 0;
};

} // namespace tavrin
