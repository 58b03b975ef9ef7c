#pragma once

// The network access of a QML engine with a disk cache, so that cover images and favicons are
// fetched once and then read from disk across runs.
//
// The engine asks for a manager from more than one thread (its own and the image loader's); each
// thread's manager gets a cache folder of its own, because a disk cache must not be shared by two
// live instances.

#include <QMutex>
#include <QQmlNetworkAccessManagerFactory>
#include <QSet>
#include <QString>

class QQmlEngine;

namespace tavrin {

class ImageCacheFactory final : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 defaultMaximumBytes = 200LL * 1024 * 1024;
    // Inactivity limit of one picture's transfer.
    static constexpr int imageTransferTimeoutMs = 15000;

    // `folder`: the root of the cache folders; empty means the user's cache location.
    explicit ImageCacheFactory(QString folder = {}, qint64 maximumBytes = defaultMaximumBytes);

    QNetworkAccessManager *create(QObject *parent) override;

    QString folder() const { return m_folder; }

private:
    QString claimFolder(const QString &name);
    void releaseFolder(const QString &path);

    QString m_folder;
    qint64 m_maximumBytes;
    QMutex m_mutex;
    QSet<QString> m_inUse;
};

// Installs a factory (owned by the caller, living longer than the engine) on the engine.
void installImageCache(QQmlEngine &engine, ImageCacheFactory &factory);

} // namespace tavrin
