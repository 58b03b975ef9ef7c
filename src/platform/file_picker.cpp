/*
 * Bridges coroutine picks to a dialog owned by a view. pickSingleFile or chooseSavePath emits a
 * request signal, and awaitAnswer suspends until the view calls accept or cancel, both of which
 * emit answered. The stored URL then becomes a PickedFile or a local path. Only one pick runs at a
 * time: a call made while m_waiting is set returns none at once. The destructor emits answered for
 * a pending pick so the suspended coroutine resumes and returns none.
 */
#include "platform/file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

namespace tavrin {

QStringList dialogNameFilters(const FileTypeFilter &filter) {
    if (filter.extensions.isEmpty()) {
        return {};
    }
    QStringList patterns;
    for (const QString &extension : filter.extensions) {
        patterns << QStringLiteral("*.") + extension.toLower();
        // Case-sensitive file systems: "SCAN.PDF" is as much a PDF as "scan.pdf".
        patterns << QStringLiteral("*.") + extension.toUpper();
    }
    // Example: extensions {"pdf"} with an empty label give "Файлы (*.pdf *.PDF)".
    const QString label = filter.label.isEmpty() ? QStringLiteral("Файлы") : filter.label;
    return {label + QStringLiteral(" (") + patterns.join(u' ') + u')'};
}

std::optional<PickedFile> pickedFileAt(const QUrl &file) {
    // A URL that is not a local file falls back to its string form, where PreferLocalFile still
    // gives a local path if it can; an empty result means no usable file.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString(QUrl::PreferLocalFile);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return std::nullopt;
    }
    return PickedFile{info.fileName(), info.size(), info.absoluteFilePath()};
}

DialogFilePicker::DialogFilePicker(QObject *parent)
    : QObject(parent) {}

DialogFilePicker::~DialogFilePicker() {
    m_destroying = true;
    if (m_waiting) {
        m_waiting = false;
        emit answered();
    }
}

QCoro::Task<std::optional<QUrl>> DialogFilePicker::awaitAnswer(std::function<void()> request) {
    QPointer<DialogFilePicker> self(this);
    m_answer.reset();
    m_waiting = true;
    emit waitingChanged();
    // The view may answer inside this emission by calling accept or cancel at once; m_waiting is
    // then already false and no wait is needed.
    request();
    if (m_waiting) {
        // Woken through an object of the frame: a wake-up bound to the picker itself would be
        // dropped when the picker goes away while its dialog is open, and the pick would never end.
        QTimer wake;
        wake.setSingleShot(true);
        // The zero-delay start moves resumption onto the event loop, so the coroutine never
        // resumes inside the answered emission from accept, cancel or the destructor.
        connect(this, &DialogFilePicker::answered, &wake, [&wake] { wake.start(0); });
        co_await qCoro(&wake, &QTimer::timeout);
    }
    // The check on self comes first, so m_destroying is read only while the picker still exists;
    // either case returns none.
    if (!self || m_destroying) {
        co_return std::nullopt;
    }
    const std::optional<QUrl> answer = m_answer;
    // The answer is cleared after it is copied, so the next pick starts with no leftover URL.
    m_answer.reset();
    co_return answer;
}

QCoro::Task<std::optional<PickedFile>> DialogFilePicker::pickSingleFile(FileTypeFilter filter) {
    // With no view connected to the signal, nothing could ever call accept or cancel, so the pick
    // ends as cancelled instead of waiting forever.
    if (m_waiting || !isSignalConnected(QMetaMethod::fromSignal(&DialogFilePicker::requested))) {
        co_return std::nullopt;
    }
    const QStringList nameFilters = dialogNameFilters(filter);
    std::function<void()> request = [this, nameFilters] { emit requested(nameFilters); };
    const std::optional<QUrl> answer = co_await awaitAnswer(std::move(request));
    co_return answer ? pickedFileAt(*answer) : std::nullopt;
}

QCoro::Task<std::optional<QString>> DialogFilePicker::chooseSavePath(QString suggestedName) {
    if (m_waiting || !isSignalConnected(QMetaMethod::fromSignal(&DialogFilePicker::saveRequested))) {
        co_return std::nullopt;
    }
    std::function<void()> request = [this, suggestedName] { emit saveRequested(suggestedName); };
    const std::optional<QUrl> answer = co_await awaitAnswer(std::move(request));
    if (!answer) {
        co_return std::nullopt;
    }
    const QString path =
        answer->isLocalFile() ? answer->toLocalFile() : answer->toString(QUrl::PreferLocalFile);
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

void DialogFilePicker::accept(const QUrl &file) {
    // When no pick is waiting, a stray or repeated answer from the view is ignored and cannot
    // overwrite or resume anything.
    if (!m_waiting) {
        return;
    }
    m_answer = file;
    m_waiting = false;
    emit waitingChanged();
    emit answered();
}

void DialogFilePicker::cancel() {
    if (!m_waiting) {
        return;
    }
    m_answer.reset();
    m_waiting = false;
    emit waitingChanged();
    emit answered();
}

} // namespace tavrin
