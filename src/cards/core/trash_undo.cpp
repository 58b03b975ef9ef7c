/*
 * Sends a card to the trash and offers an undo snack bar, from C++ or from QML. The free
 * showTrashUndoSnackBar shows the message with its action and schedules a close by the returned
 * id. CardTrashActions chooses which SnackBarController to use and performs restores through the
 * scope's CardListNotifier. The undo holds only a QPointer to the singleton, so an undo that fires
 * after it has gone does nothing.
 */
#include "cards/core/trash_undo.h"

#include "common/qml/snack_bar_controller.h"
#include "data/cards/card_list_notifier.h"
#include "platform/state/provider_scope.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

namespace tavrin {

int showTrashUndoSnackBar(SnackBarController &snackBars, std::function<void()> undo, int visibleMs) {
    const int id = snackBars.show(QStringLiteral("Карточка перемещена в корзину"), QStringLiteral("Отменить"),
                                  std::move(undo), visibleMs);
    // The controller is the timer's context, so the close is dropped if the controller is
    // destroyed first. Closing by id touches only this snack bar, for example after 5000 ms.
    QTimer::singleShot(visibleMs, &snackBars, [controller = &snackBars, id] { controller->close(id); });
    return id;
}

CardTrashActions::CardTrashActions(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine) {}

CardTrashActions *CardTrashActions::create(QQmlEngine *engine, QJSEngine *) {
    return new CardTrashActions(engine);
}

SnackBarController *CardTrashActions::snackBars() const {
    if (m_engine) {
        // qmlTypeId is negative when SnackBars is not registered; the scope's controller is then
        // used.
        const int type = qmlTypeId("Tavrin.Common", 1, 0, "SnackBars");
        if (type >= 0) {
            if (auto *shown = m_engine->singletonInstance<SnackBarController *>(type)) {
                return shown;
            }
        }
    }
    ProviderScope *scope = ProviderScope::current();
    return scope ? scope->get<SnackBarController>() : nullptr;
}

void CardTrashActions::deleteCardWithUndo(const QString &id) {
    ProviderScope *scope = ProviderScope::current();
    if (!scope) {
        return;
    }
    if (auto *list = scope->get<CardListNotifier>()) {
        // The move is sent without waiting, and the undo appears whether or not the backend
        // agrees.
        list->moveCardToTrash(id);
    }
    if (SnackBarController *shown = snackBars()) {
        const QPointer<CardTrashActions> self(this);
        tavrin::showTrashUndoSnackBar(*shown, [self, id] {
            if (self) {
                self->restoreCards({id});
            }
        });
    }
}

int CardTrashActions::showTrashUndoSnackBar(const QJSValue &undo) {
    SnackBarController *shown = snackBars();
    if (!shown) {
        // 0 is returned when no controller is found.
        return 0;
    }
    return tavrin::showTrashUndoSnackBar(*shown, [undo] {
        // A value that is not a function makes the undo do nothing.
        if (undo.isCallable()) {
            QJSValue(undo).call();
        }
    });
}

void CardTrashActions::restoreCards(const QStringList &ids) {
    restoreCardsAsync(ids);
}

QCoro::Task<> CardTrashActions::restoreCardsAsync(QStringList ids) {
    ProviderScope *scope = ProviderScope::current();
    // Held as a QPointer across the await.
    const QPointer<CardListNotifier> list = scope ? scope->get<CardListNotifier>() : nullptr;
    if (list) {
        // A failed restore is not shown: the card stays in the trash, where the user finds it.
        co_await list->restoreCardsAsync(std::move(ids));
    }
}

} // namespace tavrin
