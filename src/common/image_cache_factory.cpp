#include "common/image_cache_factory.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QThread>

namespace tavrin {

ImageCacheFactory::ImageCacheFactory(QString folder, qint64 maximumBytes)
    : m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                      QStringLiteral("/images")
                                : std::move(folder))
    , m_maximumBytes(maximumBytes) {}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent) {
    auto *manager = new QNetworkAccessManager(parent);
    // The image loader sets no limit of its own: a stalled host would leave a picture loading
    // (and its tile without the fallback) for as long as the connection stays open.
    manager->setTransferTimeout(imageTransferTimeoutMs);
    const bool mainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    const QString path = claimFolder(mainThread ? QStringLiteral("main") : QStringLiteral("loader"));
    if (path.isEmpty()) {
        return manager; // no cache folder to be had: plain network access still works
    }
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(path);
    cache->setMaximumCacheSize(m_maximumBytes);
    manager->setCache(cache);
    QObject::connect(manager, &QObject::destroyed, cache, [this, path] { releaseFolder(path); });
    return manager;
}

QString ImageCacheFactory::claimFolder(const QString &name) {
    const QMutexLocker lock(&m_mutex);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path =
            attempt == 0 ? m_folder + u'/' + name : m_folder + u'/' + name + u'-' + QString::number(attempt);
        if (!m_inUse.contains(path) && QDir().mkpath(path)) {
            m_inUse.insert(path);
            return path;
        }
    }
    return {};
}

void ImageCacheFactory::releaseFolder(const QString &path) {
    const QMutexLocker lock(&m_mutex);
    m_inUse.remove(path);
}

void installImageCache(QQmlEngine &engine, ImageCacheFactory &factory) {
    engine.setNetworkAccessManagerFactory(&factory);
}

} // namespace tavrin
