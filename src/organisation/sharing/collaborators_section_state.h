#pragma once

// The share dialog's members section: invite a registered user by e-mail with a role (falling
// back to an invite link mailed by the backend, and then to handing the link over by hand), the
// members as the collaborators provider holds them, and removing one.

#include "organisation/sharing/share_targets.h"
#include "platform/state/provider_watch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CollaboratorsProvider;
class CollectionListNotifier;
class SharingProviders;
class SharingRepository;
class SnackBarController;

class CollaboratorsSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY collectionChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // 0: читатель, 1: редактор.
    Q_PROPERTY(int roleIndex READ roleIndex WRITE setRoleIndex NOTIFY roleChanged)
    Q_PROPERTY(QStringList roleChoices READ roleChoices CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(Status status READ status NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    // [{userId, email, roleLabel, avatarLetter}]
    Q_PROPERTY(QVariantList collaborators READ collaborators NOTIFY listChanged)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    struct Sources {
        SharingProviders *sharing = nullptr;
        CollectionListNotifier *collections = nullptr;
        SnackBarController *snackBars = nullptr;
        QUrl siteBase;
        ShareTargets targets;
    };

    explicit CollaboratorsSectionState(QObject *parent = nullptr);
    CollaboratorsSectionState(Sources sources, QObject *parent = nullptr);
    ~CollaboratorsSectionState() override;

    QString collectionId() const { return m_collectionId; }
    void setCollectionId(const QString &id);
    QString email() const { return m_email; }
    void setEmail(const QString &value);
    int roleIndex() const noexcept { return m_roleIndex; }
    void setRoleIndex(int index);
    QStringList roleChoices() const;
    bool busy() const noexcept { return m_busy; }
    Status status() const;
    QString errorText() const;
    QVariantList collaborators() const;

    // "Пригласить" or submitting the field; an e-mail of blanks does nothing.
    Q_INVOKABLE void invite();
    QCoro::Task<> inviteAsync();
    Q_INVOKABLE void remove(const QString &userId);
    QCoro::Task<> removeAsync(QString userId);

signals:
    void collectionChanged();
    void emailChanged();
    void roleChanged();
    void busyChanged();
    void listChanged();

private:
    QCoro::Task<> inviteByLink(QString email);
    QString invitedCollectionName() const;
    void follow();
    void show(const QString &text) const;
    void setBusy(bool value);

    Sources m_sources;
    QString m_collectionId;
    QString m_email;
    int m_roleIndex = 0;
    bool m_busy = false;
    ProviderWatch<CollaboratorsProvider> m_provider;
};

// The avatar letter of an e-mail: its first character in upper case, "?" for an empty one.
QString avatarLetterOf(const QString &email);
// The subject of an invite handed over by hand: "Приглашение в «<name>»".
QString inviteShareSubject(const QString &collectionName);

} // namespace tavrin
