#pragma once

// The collection page's own state: which collection it shows, the user's relation to it (owner,
// member with a role, or neither) and the actions on the collection itself (delete, leave). The
// cards come from the shared card list through the card list page state. The page keeps no data:
// everything is read from the providers it watches, and follows them.

#include "organisation/sharing/collection_page_rights.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CollectionListNotifier;
class CollectionViewModeProvider;
class CurrentUserProvider;
class SharedWithMeProvider;
class SharingRepository;
class SnackBarController;

class CollectionPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    // The collection's name, or "Коллекция".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The collection's colour as stored; empty when no collection was found (the view takes the
    // theme's primary colour then).
    Q_PROPERTY(QString colorText READ colorText NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY changed)
    Q_PROPERTY(bool mayEdit READ mayEdit NOTIFY changed)
    // The public link is on (the share button shows the globe).
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY changed)
    // The end of "Нет закладок в …": the name, or "этой коллекции".
    Q_PROPERTY(QString emptyName READ emptyName NOTIFY changed)
    Q_PROPERTY(QString leaveQuestion READ leaveQuestion NOTIFY changed)
    // CardViewMode's value; shared by every collection page, kept in memory.
    Q_PROPERTY(int viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)

public:
    struct Sources {
        CollectionListNotifier *collections = nullptr;
        SharedWithMeProvider *sharedWithMe = nullptr;
        CurrentUserProvider *user = nullptr;
        const SharingRepository *sharing = nullptr;
        CollectionViewModeProvider *viewMode = nullptr;
        SnackBarController *snackBars = nullptr;
    };

    explicit CollectionPageState(QObject *parent = nullptr);
    CollectionPageState(Sources sources, QObject *parent = nullptr);
    ~CollectionPageState() override;

    QString collectionId() const { return m_collectionId; }
    void setCollectionId(const QString &id);
    bool found() const { return m_collection.has_value(); }
    QString title() const;
    QString colorText() const;
    bool isOwner() const { return m_rights.owner; }
    bool canManage() const { return m_rights.manage; }
    bool canLeave() const { return m_rights.leave; }
    bool mayEdit() const { return m_rights.editCards; }
    bool isPublic() const;
    QString emptyName() const;
    QString leaveQuestion() const;
    int viewMode() const;
    void setViewMode(int mode);
    bool leaving() const noexcept { return m_leaving; }

    // Starts deleting the collection (not awaited: a failure shows in the collection list).
    Q_INVOKABLE void deleteCollection();
    // Leaves the shared collection; left() follows, or a snack bar says why not.
    Q_INVOKABLE void leave();
    QCoro::Task<bool> leaveAsync();

signals:
    void changed();
    void viewModeChanged();
    void leavingChanged();
    void left();

private:
    void recompute();

    Sources m_sources;
    QString m_collectionId;
    std::optional<Collection> m_collection;
    std::optional<CollaboratorRole> m_role;
    // What m_collection and m_role were read for.
    QString m_shownCollectionId;
    QString m_shownUserId;
    CollectionPageRights m_rights;
    bool m_leaving = false;
};

} // namespace tavrin
