/*
 * Stores user preferences in an INI file through QSettings, behind typed getters and setters that
 * hide how INI text reads back. Getters return nullopt when the key is absent or its value cannot
 * be read as the requested type. Every setter and remove syncs at once, so its result reports
 * whether the file was written. The read and write coroutines only wrap these synchronous calls.
 */
#include "platform/preferences.h"

#include <QMetaType>

namespace tavrin {

namespace {

// QSettings keeps INI values as text, so a stored int comes back as the string "3".
std::optional<int> toInt(const QVariant &value) {
    // A value written with commas reads back as a list, and a list is refused rather than
    // converted.
    if (!value.isValid() || value.userType() == QMetaType::QStringList) {
        return std::nullopt;
    }
    bool ok = false;
    // Text such as "3" converts; "abc" sets ok to false and yields nullopt.
    const int result = value.toInt(&ok);
    return ok ? std::optional<int>(result) : std::nullopt;
}

std::optional<bool> toBool(const QVariant &value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (value.userType() == QMetaType::Bool) {
        return value.toBool();
    }
    const QString text = value.toString();
    // Only the exact words true and false are accepted, so "1" or "yes" give nullopt.
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

} // namespace

// A user-scope INI file, placed by QSettings under the organisation and application names.
Preferences::Preferences()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Tavrin"), QStringLiteral("tavrin"))) {}

Preferences::Preferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

Preferences::~Preferences() = default;

std::optional<int> Preferences::getInt(const QString &key) const {
    return toInt(m_settings->value(key));
}

std::optional<bool> Preferences::getBool(const QString &key) const {
    return toBool(m_settings->value(key));
}

std::optional<QString> Preferences::getString(const QString &key) const {
    const QVariant value = m_settings->value(key);
    // A list is refused here as well, so a comma-containing value does not come back joined or
    // partial.
    if (!value.isValid() || value.userType() == QMetaType::QStringList) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const {
    const QVariant value = m_settings->value(key);
    if (!value.isValid()) {
        // An empty list is kept in the file as "@Invalid()": present, but with no value.
        return m_settings->contains(key) ? std::optional<QStringList>(QStringList{}) : std::nullopt;
    }
    // An INI list of one element reads back as a plain string.
    if (value.userType() == QMetaType::QString) {
        return QStringList{value.toString()};
    }
    // Any other type, such as a number kept natively by a non-text backend, is refused.
    if (value.userType() != QMetaType::QStringList) {
        return std::nullopt;
    }
    return value.toStringList();
}

bool Preferences::contains(const QString &key) const {
    return m_settings->contains(key);
}

bool Preferences::store(const QString &key, const QVariant &value) {
    m_settings->setValue(key, value);
    // Syncing on every write makes status() reflect this write; a failed write returns false, but
    // the value may still be held in memory.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool Preferences::setInt(const QString &key, int value) {
    return store(key, value);
}

bool Preferences::setBool(const QString &key, bool value) {
    return store(key, value);
}

bool Preferences::setString(const QString &key, const QString &value) {
    return store(key, value);
}

bool Preferences::setStringList(const QString &key, const QStringList &value) {
    // fromValue keeps the QStringList type, so it is written as a list.
    return store(key, QVariant::fromValue(value));
}

bool Preferences::remove(const QString &key) {
    m_settings->remove(key);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

// Parameters taken by value are copied into the coroutine frame, so a caller's temporary key may
// be destroyed before the task is awaited.
QCoro::Task<std::optional<int>> Preferences::readInt(QString key) const {
    co_return getInt(key);
}

QCoro::Task<std::optional<bool>> Preferences::readBool(QString key) const {
    co_return getBool(key);
}

QCoro::Task<std::optional<QString>> Preferences::readString(QString key) const {
    co_return getString(key);
}

QCoro::Task<std::optional<QStringList>> Preferences::readStringList(QString key) const {
    co_return getStringList(key);
}

QCoro::Task<bool> Preferences::writeInt(QString key, int value) {
    co_return setInt(key, value);
}

QCoro::Task<bool> Preferences::writeBool(QString key, bool value) {
    co_return setBool(key, value);
}

QCoro::Task<bool> Preferences::writeString(QString key, QString value) {
    co_return setString(key, value);
}

QCoro::Task<bool> Preferences::writeStringList(QString key, QStringList value) {
    co_return setStringList(key, value);
}

QString Preferences::filePath() const {
    // Either the path given to the constructor or the one QSettings chose for the user scope.
    return m_settings->fileName();
}

} // namespace tavrin
