#pragma once

// The invite page ("/invite/:token"): what the link grants, read once when the page gets its
// token (signed in or not), and accepting it. A signed-out visitor goes through sign-in and
// comes back to the invite.

#include "models/sharing.h"
#include "organisation/sharing/record_read.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CollectionListNotifier;
class CurrentUserProvider;
class SharedWithMeProvider;
class SharingRepository;
class SnackBarController;

class InvitePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    // The failure's text (status Failed).
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString collectionName READ collectionName NOTIFY stateChanged)
    Q_PROPERTY(QString collectionColor READ collectionColor NOTIFY stateChanged)
    // "Вас приглашают как читатель" / "... как редактор".
    Q_PROPERTY(QString roleLine READ roleLine NOTIFY stateChanged)
    // "valid", "expired" or "used".
    Q_PROPERTY(QString inviteStatus READ inviteStatus NOTIFY stateChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY stateChanged)
    Q_PROPERTY(QString noticeIcon READ noticeIcon NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool accepting READ accepting NOTIFY acceptingChanged)
    // Where sign-in starts and comes back here: "/login?next=%2Finvite%2F<token>".
    Q_PROPERTY(QString signInLocation READ signInLocation NOTIFY tokenChanged)
    // Where the close button leads: "/home" signed in, else "/login".
    Q_PROPERTY(QString closeLocation READ closeLocation NOTIFY signedInChanged)

public:
    enum Status {
        Loading = static_cast<int>(RecordStatus::Loading),
        Failed = static_cast<int>(RecordStatus::Failed),
        NotFound = static_cast<int>(RecordStatus::NotFound),
        Found = static_cast<int>(RecordStatus::Found),
    };
    Q_ENUM(Status)

    struct Sources {
        const SharingRepository *repository = nullptr;
        CurrentUserProvider *user = nullptr;
        SharedWithMeProvider *sharedWithMe = nullptr;
        CollectionListNotifier *collections = nullptr;
        SnackBarController *snackBars = nullptr;
    };

    explicit InvitePageState(QObject *parent = nullptr);
    InvitePageState(Sources sources, QObject *parent = nullptr);

    QString token() const { return m_token.value; }
    // The first token starts the request; the page keeps it.
    void setToken(const QString &token);
    Status status() const noexcept { return static_cast<Status>(m_read.status); }
    QString errorText() const { return m_read.errorText; }
    QString collectionName() const;
    QString collectionColor() const;
    QString roleLine() const;
    QString inviteStatus() const;
    QString noticeText() const;
    QString noticeIcon() const;
    bool signedIn() const;
    bool accepting() const noexcept { return m_accepting; }
    QString signInLocation() const;
    QString closeLocation() const;

    // Accepts the invite; accepted(collection id) follows, or a snack bar says why not.
    Q_INVOKABLE void accept();
    QCoro::Task<> acceptAsync();
    QCoro::Task<> loadAsync();

signals:
    void tokenChanged();
    void stateChanged();
    void signedInChanged();
    void acceptingChanged();
    // The id the backend joined the user to.
    void accepted(const QString &collectionId);

private:
    void setAccepting(bool value);

    Sources m_sources;
    RecordKey m_token;
    RecordRead<InviteInfo> m_read;
    bool m_accepting = false;
};

// The sentence of the invite status notice.
QString inviteNoticeText(InviteStatus status);

} // namespace tavrin
