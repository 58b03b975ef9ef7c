#pragma once

// The key-value preference store: texts, text lists, booleans and integers kept by the platform
// in a file (an INI file in the application's config folder).

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tavrin {

class Preferences {
public:
    // The store of the signed-in desktop user (config folder, organisation "Tavrin").
    Preferences();
    // A store in the given INI file; tests and the local run use their own files.
    explicit Preferences(const QString &filePath);
    ~Preferences();

    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // Reads. A value of another kind reads as none, so a hand-edited file never breaks start-up.
    std::optional<int> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    bool contains(const QString &key) const;

    // Writes reach the file before they return; false when the file could not be written.
    bool setInt(const QString &key, int value);
    bool setBool(const QString &key, bool value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);

    // The asynchronous shape the notifiers use. The file is read once at construction, so these
    // complete without suspending; callers still treat them as background work.
    QCoro::Task<std::optional<int>> readInt(QString key) const;
    QCoro::Task<std::optional<bool>> readBool(QString key) const;
    QCoro::Task<std::optional<QString>> readString(QString key) const;
    QCoro::Task<std::optional<QStringList>> readStringList(QString key) const;
    QCoro::Task<bool> writeInt(QString key, int value);
    QCoro::Task<bool> writeBool(QString key, bool value);
    QCoro::Task<bool> writeString(QString key, QString value);
    QCoro::Task<bool> writeStringList(QString key, QStringList value);

    QString filePath() const;

private:
    bool store(const QString &key, const QVariant &value);

    std::unique_ptr<QSettings> m_settings;
};

} // namespace tavrin
