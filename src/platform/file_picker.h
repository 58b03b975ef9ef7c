#pragma once

// The platform's dialog for choosing one file. Qt Quick's file dialog lives in a view, so the
// dialog picker asks its view to show it and waits for the answer; tests give a picker of their
// own. A picked file comes back with its size and path on disk, not its bytes: the caller decides
// from the size whether the file is read at all.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace tavrin {

struct PickedFile {
    QString name;
    qint64 size = 0;
    QString path; // on disk
};

// Any file when `extensions` is empty, else only those (lower case, without the dot).
struct FileTypeFilter {
    QString label;
    QStringList extensions;
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // None when the user cancels.
    virtual QCoro::Task<std::optional<PickedFile>> pickSingleFile(FileTypeFilter filter) = 0;
};

class FileSaver {
public:
    virtual ~FileSaver() = default;
    // The local path the user chose to save under (the file need not exist); none on cancel.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) = 0;
};

// The name filters of a file dialog: "Файлы (*.pdf *.PDF ...)", or none for any file.
QStringList dialogNameFilters(const FileTypeFilter &filter);

// The file at a local path or file URL as the picker reports it; none when it is not a readable
// regular file.
std::optional<PickedFile> pickedFileAt(const QUrl &file);

// Asks a view to show the file dialog: `requested` (open) or `saveRequested` (save) goes out,
// and the view answers with accept() or cancel(). Without a view connected the pick ends at once
// as cancelled.
class DialogFilePicker : public QObject, public FilePicker, public FileSaver {
    Q_OBJECT
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    explicit DialogFilePicker(QObject *parent = nullptr);
    // A pick still waiting ends as cancelled.
    ~DialogFilePicker() override;

    QCoro::Task<std::optional<PickedFile>> pickSingleFile(FileTypeFilter filter) override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
    bool waiting() const noexcept { return m_waiting; }

    Q_INVOKABLE void accept(const QUrl &file);
    Q_INVOKABLE void cancel();

signals:
    void requested(const QStringList &nameFilters);
    void saveRequested(const QString &suggestedName);
    void answered();
    void waitingChanged();

private:
    // Sends the request and waits for the view's answer; none on cancel or when the picker goes.
    QCoro::Task<std::optional<QUrl>> awaitAnswer(std::function<void()> request);

    bool m_waiting = false;
    bool m_destroying = false;
    std::optional<QUrl> m_answer;
};

} // namespace tavrin
