#pragma once

// The selection bar's actions on every selected card at once: move to a collection, mark as
// favourites, add tags, move to the trash with undo. Each hands the ids to the card list, ends the
// selection at once and confirms in a snack bar once the backend has answered, counting the cards
// its rules refused among the skipped ones.
//
// Cards the user may not change (of a collection shared with them as a reader) are left out of
// every action, and the snack bar says how many were left; when none of the selection may be
// changed nothing is sent and the selection stays.
//
// The object lives as long as the engine, so that the undo and a dialog's answer still work after
// the page that started the action has gone; the page is passed along only to decide whether it
// still gets its snack bar.

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class CanEditCardProvider;
class CardListNotifier;
class CardSelectionNotifier;
class CollectionListNotifier;
class SnackBarController;
class BackendClient;

inline constexpr int kBulkUndoVisibleMs = 4000;

// "Теги через запятую": split at every comma, each part trimmed, empty parts dropped; order,
// case and repeats kept.
QStringList parseTagInput(const QString &text);

// The ids of `ids` the user may change, in order, and how many were left out.
struct EditablePartition {
    QStringList editable;
    int skipped = 0;
};
EditablePartition partitionEditable(const QStringList &ids,
                                    const std::function<bool(const QString &)> &canEdit);

// The confirmations; `skipped` cards are mentioned when there are any.
QString trashedMessage(int count, int skipped);
QString favoritedMessage(int skipped);
QString tagsAddedMessage(int tagCount, int skipped);
QString movedMessage(int skipped);
// Shown instead of acting when the user may change none of the selected cards.
QString nothingEditableMessage();

class BulkCardActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BulkActions)
    QML_SINGLETON

public:
    // Everything comes from the provider scope unless given (tests give their own).
    struct Parts {
        QPointer<CardListNotifier> list{};
        QPointer<CardSelectionNotifier> selection{};
        QPointer<SnackBarController> snackBars{};
        QPointer<CollectionListNotifier> collections{};
        QPointer<BackendClient> backend{};
        // Which collections the user may move cards into; every loaded one when absent.
        QPointer<CanEditCardProvider> canEdit{};
    };

    explicit BulkCardActions(Parts parts, QObject *parent = nullptr);
    static BulkCardActions *create(QQmlEngine *, QJSEngine *);

    // The ids of `ids` that `canEdit` (a function of a card id; every card when it is not a
    // function) allows, and the number left out: { editable: [...], skipped: n }.
    Q_INVOKABLE QVariantMap partition(const QStringList &ids, const QJSValue &canEdit) const;
    Q_INVOKABLE QStringList parseTags(const QString &text) const { return parseTagInput(text); }
    // The choices of the move dialog: "Без коллекции" (id "") and every loaded collection the user
    // may put cards into (their own, and those shared with them as editor) in tree order, each
    // { id, name, icon, depth }. Nothing is fetched.
    Q_INVOKABLE QVariantList moveTargets() const;

    // Each returns whether it acted (and ended the selection).
    Q_INVOKABLE bool trashCards(const QStringList &ids, int skipped);
    Q_INVOKABLE bool favoriteCards(const QStringList &ids, int skipped);
    // Nothing happens for a text without tags; the selection then stays.
    Q_INVOKABLE bool addTags(const QStringList &ids, int skipped, const QString &text, QObject *page);
    // `collectionId` "" takes the cards out of every collection.
    Q_INVOKABLE bool moveCards(const QStringList &ids, int skipped, const QString &collectionId,
                               QObject *page);

    // The undo of the trash snack bar: restores (after the trash request), then reloads the card
    // list; a failure shows nothing.
    void restoreCards(QStringList ids);

private:
    bool refuseWhenEmpty(const QStringList &ids) const;
    void endSelection() const;
    // Whether the page (a view) is still shown: it exists and, for an item, is visible.
    static bool isShown(QObject *page);

    Parts m_parts;
};

} // namespace tavrin
