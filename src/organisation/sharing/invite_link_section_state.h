#pragma once

// The share dialog's invite-link section: a one-time link for a role and a lifetime, which any
// signed-in user may accept. Each new link replaces the one shown; earlier ones stay valid.

#include "organisation/sharing/share_targets.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class SharingRepository;
class SnackBarController;

class InviteLinkSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY changed)
    // 0: читатель, 1: редактор.
    Q_PROPERTY(int roleIndex READ roleIndex WRITE setRoleIndex NOTIFY changed)
    Q_PROPERTY(QStringList roleChoices READ roleChoices CONSTANT)
    // Index into lifetimeChoices; "7 дней" at start.
    Q_PROPERTY(int lifetimeIndex READ lifetimeIndex WRITE setLifetimeIndex NOTIFY changed)
    Q_PROPERTY(QStringList lifetimeChoices READ lifetimeChoices CONSTANT)
    Q_PROPERTY(int lifetimeDays READ lifetimeDays NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The last created link, or empty.
    Q_PROPERTY(QString link READ link NOTIFY changed)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY changed)

public:
    struct Sources {
        const SharingRepository *repository = nullptr;
        SnackBarController *snackBars = nullptr;
        QUrl siteBase;
        ShareTargets targets;
    };

    explicit InviteLinkSectionState(QObject *parent = nullptr);
    InviteLinkSectionState(Sources sources, QObject *parent = nullptr);

    QString collectionId() const { return m_collectionId; }
    void setCollectionId(const QString &id);
    int roleIndex() const noexcept { return m_roleIndex; }
    void setRoleIndex(int index);
    QStringList roleChoices() const;
    int lifetimeIndex() const noexcept { return m_lifetimeIndex; }
    void setLifetimeIndex(int index);
    QStringList lifetimeChoices() const;
    int lifetimeDays() const;
    bool busy() const noexcept { return m_busy; }
    QString link() const { return m_link; }
    QString createLabel() const;

    Q_INVOKABLE void create();
    QCoro::Task<> createAsync();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void shareLink();

signals:
    void changed();

private:
    void show(const QString &text) const;

    Sources m_sources;
    QString m_collectionId;
    int m_roleIndex = 0;
    int m_lifetimeIndex = 1;
    bool m_busy = false;
    QString m_link;
};

// The lifetimes an invite link may have, in days, and their labels.
const std::vector<int> &inviteLifetimeDays();
QString inviteLifetimeLabel(int days);

} // namespace tavrin
