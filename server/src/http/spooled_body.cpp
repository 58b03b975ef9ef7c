#include "http/spooled_body.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>

namespace tavrin::server {

namespace {

const QString kSuffix = QStringLiteral(".part");

} // namespace

SpooledBody::SpooledBody(QString path)
    : m_path(std::move(path))
    , m_file(m_path) {}

std::shared_ptr<SpooledBody> SpooledBody::create(const QString &folder) {
    if (!QDir().mkpath(folder))
        return nullptr;
    std::shared_ptr<SpooledBody> body(
        new SpooledBody(folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128) + kSuffix));
    // NewOnly: never write into a file someone else placed under that name.
    if (!body->m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nullptr;
    return body;
}

SpooledBody::~SpooledBody() {
    m_file.close();
    if (!m_moved)
        QFile::remove(m_path);
}

bool SpooledBody::append(QByteArrayView data) {
    if (!m_file.isOpen() || m_file.write(data.data(), data.size()) != data.size())
        return false;
    m_hash.addData(data);
    m_size += data.size();
    return true;
}

bool SpooledBody::finish() {
    if (!m_file.isOpen() || !m_file.flush())
        return false;
    m_file.close();
    return true;
}

QByteArray SpooledBody::md5() const {
    return m_hash.result();
}

bool SpooledBody::moveTo(const QString &target) {
    // rename(2) replaces the target atomically: a reader sees the former file or this one,
    // never a part of either. QFile::rename would refuse an existing target.
    if (m_moved || m_file.isOpen() ||
        std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    m_moved = true;
    return true;
}

void SpooledBody::clearFolder(const QString &folder) {
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files))
        if (file.lastModified().toUTC() < stale)
            QFile::remove(file.absoluteFilePath());
}

} // namespace tavrin::server
