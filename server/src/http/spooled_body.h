#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <memory>

namespace tavrin::server {

// A request body written to a file of its own as it arrives, so that a large upload never
// sits in memory. The file is removed when the body goes, unless it was moved into place:
// an upload refused, cut off or failed leaves nothing behind.
class SpooledBody {
public:
    // A fresh file in `folder` (made when missing); nullptr when it cannot be made.
    static std::shared_ptr<SpooledBody> create(const QString &folder);
    ~SpooledBody();
    SpooledBody(const SpooledBody &) = delete;
    SpooledBody &operator=(const SpooledBody &) = delete;

    bool append(QByteArrayView data);
    // Flushes and closes the file once the whole body is in.
    bool finish();
    qint64 size() const { return m_size; }
    // The MD5 digest of what was appended (the stored object's ETag).
    QByteArray md5() const;
    QString path() const { return m_path; }
    // Replaces `target` with the file in one step (the folders must share a file system).
    // Afterwards the file is no longer this body's to remove.
    bool moveTo(const QString &target);

    // Removes what earlier runs left in `folder` (a server stopped while a body arrived):
    // files untouched for an hour, so that a body another server on the same folder is still
    // taking stays.
    static void clearFolder(const QString &folder);

private:
    explicit SpooledBody(QString path);

    QString m_path;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
    qint64 m_size = 0;
    bool m_moved = false;
};

} // namespace tavrin::server
