#pragma once

// The public-link part of the share dialog: whether the collection's public link is on, the link
// itself, and switching it on or off. Everything but the busy flag comes from the collection
// list, so the dialog follows changes made elsewhere while it is open.

#include "organisation/sharing/share_targets.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CollectionListNotifier;
class SnackBarController;

class ShareDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY changed)
    // The collection is in the loaded list; otherwise the dialog is only "Коллекция недоступна".
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(bool linkOn READ linkOn NOTIFY changed)
    Q_PROPERTY(QString publicLink READ publicLink NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Sources {
        CollectionListNotifier *collections = nullptr;
        SnackBarController *snackBars = nullptr;
        QUrl siteBase;
        ShareTargets targets;
    };

    explicit ShareDialogState(QObject *parent = nullptr);
    ShareDialogState(Sources sources, QObject *parent = nullptr);
    ~ShareDialogState() override;

    QString collectionId() const { return m_collectionId; }
    void setCollectionId(const QString &id);
    bool found() const;
    bool linkOn() const;
    QString publicLink() const;
    bool busy() const noexcept { return m_busy; }

    // Switches the public link on when it is off, off when it is on.
    Q_INVOKABLE void togglePublicLink();
    QCoro::Task<> togglePublicLinkAsync();
    Q_INVOKABLE void copyPublicLink();
    Q_INVOKABLE void sharePublicLink();

signals:
    void changed();
    void busyChanged();

private:
    void show(const QString &text) const;

    Sources m_sources;
    QString m_collectionId;
    bool m_busy = false;
};

// The scope's site base for links, or an empty URL.
QUrl scopeSiteBase();

} // namespace tavrin
