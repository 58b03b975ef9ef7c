#pragma once

// The files of attachments in the storage bucket `bookmark-files`: uploads under a path of our
// own making, signed download addresses, and removal. Removing is best effort: a file that cannot
// be removed never fails the operation that removes it.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <stdexcept>
#include <string>

namespace tavrin {

class BackendClient;

inline constexpr const char *kAttachmentBucket = "bookmark-files";

// A failure whose text is a finished Russian sentence for the user.
class AttachmentException : public std::runtime_error {
public:
    explicit AttachmentException(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A stored object before its row exists.
struct UploadedFile {
    std::string path;
    std::string name;
    qint64 size = 0;
    std::string mime;

    bool operator==(const UploadedFile &) const = default;
};

class AttachmentStorage {
public:
    explicit AttachmentStorage(BackendClient &backend);

    // Stores the bytes as a new object of the signed-in user (never overwriting one); fails with
    // AttachmentException "Требуется вход в аккаунт" without a session, else with the backend
    // client's error.
    QCoro::Task<UploadedFile> uploadAttachmentFile(QByteArray bytes, QString mime, QString name) const;
    // Valid for an hour.
    QCoro::Task<QUrl> attachmentSignedUrl(std::string path) const;
    // Removes one object path; every error is ignored.
    QCoro::Task<> removeStoredFile(std::string path) const;

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
};

} // namespace tavrin
