#pragma once

// The settings' import and export actions as one object of the application scope (QML singleton
// ImportExportActions): each action is one call, runs one at a time, reports its progress while
// it runs and ends with a snack bar. The view (ImportExport in Tavrin.Content) shows the file
// dialogs the picker asks for and the progress.

#include "content/import_export/import_export_flow.h"
#include "platform/file_picker.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class ProviderScope;

class ImportExportState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ImportExportActions)
    QML_SINGLETON
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The running action's name ("Импорт закладок").
    Q_PROPERTY(QString title READ title NOTIFY busyChanged)
    // 0..1, or below 0 while the amount of work is not known.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    // The view's file dialogs answer this picker (open and save).
    Q_PROPERTY(QObject *picker READ pickerObject CONSTANT)

public:
    // No default: QML must take the scope's instance through create().
    explicit ImportExportState(ProviderScope &scope, QObject *parent = nullptr);
    ~ImportExportState() override;
    // The scope's instance, made on first use.
    static ImportExportState *create(QQmlEngine *, QJSEngine *);
    static ImportExportState *of(ProviderScope &scope);

    bool busy() const noexcept { return m_busy; }
    QString title() const { return m_title; }
    double progress() const noexcept { return m_progress; }
    QString progressText() const { return m_progressText; }
    QObject *pickerObject() const noexcept { return m_picker; }

    // Tests pick and save without dialogs; null returns to the dialogs.
    void setFileDialogs(FilePicker *picker, FileSaver *saver) {
        m_customPicker = picker;
        m_customSaver = saver;
    }
    // Started, not awaited, after a bookmark import stored at least one card: the refresh of
    // missing titles, covers and favicons, once the application has one.
    void setPreviewRefresh(std::function<void()> refresh) { m_previewRefresh = std::move(refresh); }

    // Each is ignored while another action runs.
    Q_INVOKABLE void importBookmarks();
    Q_INVOKABLE void importChatExport();
    // `format`: "json", "html" or "csv"; anything else is ignored.
    Q_INVOKABLE void exportBookmarks(const QString &format);

    QCoro::Task<> importBookmarksAsync();
    QCoro::Task<> importChatExportAsync();
    QCoro::Task<> exportBookmarksAsync(QString format);

signals:
    void busyChanged();
    void progressChanged();

private:
    using ImportReader = std::function<QCoro::Task<ImportResult>(const CardRepository &, QString userId,
                                                                 PickedFile, ProgressReport)>;
    // One import from the file the user picks to the snack bar: `read` stores the file's cards;
    // `chat` words the summary for a chat export and leaves the preview refresh out.
    QCoro::Task<> importAsync(QString title, bool chat, ImportReader read);
    void begin(const QString &title);
    void finish(const QString &message);
    void setProgress(double fraction, const QString &text);
    FilePicker *filePicker() const;
    FileSaver *fileSaver() const;
    // The signed-in user's id; empty when nobody is signed in.
    QString userId() const;
    // After an import: the counts and the card list read again.
    QCoro::Task<> reloadCards();

    ProviderScope &m_scope;
    DialogFilePicker *m_picker; // child
    FilePicker *m_customPicker = nullptr;
    FileSaver *m_customSaver = nullptr;
    std::function<void()> m_previewRefresh;
    bool m_busy = false;
    QString m_title;
    double m_progress = -1;
    QString m_progressText;
};

} // namespace tavrin
