#pragma once

// Moving a card to the trash from a list or the card page, with the undo snack bar: "Карточка
// перемещена в корзину" with "Отменить", closed 5 s after it appeared even though it has an
// action (which would otherwise keep it open). The undo restores the card and reloads the list.
// It lives as long as the engine, so that an undo still works after the page that trashed the
// card has gone.

#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class SnackBarController;

inline constexpr int kTrashUndoVisibleMs = 5000;

// Shows the undo snack bar and closes it `visibleMs` later (unless it is gone by then); its id.
int showTrashUndoSnackBar(SnackBarController &snackBars, std::function<void()> undo,
                          int visibleMs = kTrashUndoVisibleMs);

class CardTrashActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CardTrash)
    QML_SINGLETON

public:
    // Made by the engine through create(): the snack bars it shows are the engine's own.
    explicit CardTrashActions(QQmlEngine *engine, QObject *parent = nullptr);
    static CardTrashActions *create(QQmlEngine *engine, QJSEngine *);

    // Sends the card to the trash without asking (the list drops it once the backend agreed) and
    // offers the undo.
    Q_INVOKABLE void deleteCardWithUndo(const QString &id);
    // The undo snack bar with a QML function as its action.
    Q_INVOKABLE int showTrashUndoSnackBar(const QJSValue &undo);
    // Takes the cards out of the trash, then reloads the card list. A failure shows nothing.
    Q_INVOKABLE void restoreCards(const QStringList &ids);
    QCoro::Task<> restoreCardsAsync(QStringList ids);

private:
    // The snack bars the window shows: the engine's SnackBars singleton, else the scope's.
    SnackBarController *snackBars() const;

    QPointer<QQmlEngine> m_engine;
};

} // namespace tavrin
