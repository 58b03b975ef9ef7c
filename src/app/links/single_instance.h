#pragma once

// One running application per user and preference file: a later start hands its link (or
// nothing, to bring the window forward) to the running one over a local socket that only the
// same user may open, and ends.

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace tavrin {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The longest message taken from a later start; links are far shorter.
    static constexpr qsizetype maxMessageBytes = 8 * 1024;

    // The socket name of the application run with this preference file (empty: the user's own)
    // by this user.
    static QString nameFor(const QString &preferencesFile);

    // Hands `link` to the instance listening on `name`; true once that instance has taken it.
    static bool handOver(const QString &name, const QString &link,
                         std::chrono::milliseconds wait = std::chrono::milliseconds{3000});

    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Starts answering later starts; a socket left behind by an instance that ended is replaced.
    bool listen();

signals:
    // A later start handed over `link` (empty when it was started without one).
    void received(const QString &link);

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace tavrin
