/*
 * Carries out the selection bar's bulk actions and words their confirmations. Each action first
 * refuses an empty id list with the nothing-editable snack bar. Otherwise it ends the selection
 * right away and starts a coroutine chain: sendTo hands the ids to the card list and yields its
 * write report, and confirmWhenDone awaits that report before showing a snack bar through a
 * confirm function given by the action. The parts come from the provider scope when QML creates
 * the singleton, and each is a QPointer checked before use, so a missing or destroyed part turns
 * its step into nothing. partition and moveTargets prepare the ids and the dialog choices that QML
 * passes back into the actions.
 */
#include "cards/core/selection/bulk_card_actions.h"

#include "common/qml/snack_bar_controller.h"
#include "common/string_lists.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"
#include "data/collections/collection_list_notifier.h"
#include "data/collections/collection_nesting.h"
#include "data/selection/card_selection_notifier.h"
#include "data/sharing/sharing_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

#include <QCoro/QCoroTask>
#include <QJSEngine>
#include <QQuickItem>
#include <QTimer>
#include <unordered_set>

namespace tavrin {

namespace {

// The note is added only for a positive count; e.g. skipped 3 appends it with 3, while 0 leaves
// the text as given.
QString withSkipped(QString text, int skipped) {
    if (skipped > 0) {
        text += QStringLiteral(" (пропущено без прав на изменение: %1)").arg(skipped);
    }
    return text;
}

using Report = CardListNotifier::WriteReport;
using BulkWrite = std::function<QCoro::Task<Report>(CardListNotifier &)>;

// The write on the list; without a list (a view on its own) there is nothing to wait for.
QCoro::Task<Report> sendTo(QPointer<CardListNotifier> list, BulkWrite write, int count) {
    // With no list the report claims all `count` ids done, so confirmWhenDone still shows the full
    // confirmation even though nothing was sent.
    if (!list) {
        co_return Report{.done = count};
    }
    const Report report = co_await write(*list);
    co_return report;
}

// The confirmation of a bulk write once the backend answered: the cards it changed, with those
// left out before sending and those its rules refused counted as skipped. Nothing when the write
// failed (the list shows the error) or the page is gone; a plain refusal when nothing changed.
// The id of the snack bar shown, 0 for none.
QCoro::Task<int>
confirmWhenDone(QCoro::Task<Report> writing, QPointer<SnackBarController> snackBars, QPointer<QObject> page,
                bool pageShown, int skipped,
                std::function<int(SnackBarController &, const Report &, int skipped)> confirm) {
    // Suspends until the write has finished. The callers discard the returned task, so the chain
    // runs on its own after the action returns, and the snack bar id is not used by them.
    const Report report = co_await std::move(writing);
    // A failed or dropped write, a snack bar controller or page destroyed meanwhile, or a page
    // already hidden when the action started, all end without any snack bar.
    if (report.failed || report.dropped || !snackBars || !pageShown || !page) {
        co_return 0;
    }
    // Every card was refused and none changed, so the generic refusal replaces the confirmation
    // and no undo is offered. A report with 0 done and 0 refused still gets the action's own
    // confirmation.
    if (report.done == 0 && report.refused > 0) {
        snackBars->show(nothingEditableMessage());
        co_return 0;
    }
    // Cards the backend refused join those left out before sending; e.g. 2 left out plus 1 refused
    // shows 3 skipped.
    co_return confirm(*snackBars, report, skipped + report.refused);
}

// Wraps a message builder as a confirm function that ignores the report, so only the skipped count
// changes the text; the id it returns is the one show gives.
std::function<int(SnackBarController &, const Report &, int)>
plainConfirmation(std::function<QString(int skipped)> text) {
    return [text = std::move(text)](SnackBarController &bars, const Report &, int skipped) {
        return bars.show(text(skipped));
    };
}

} // namespace

// E.g. " a, ,b,a " gives ["a", "b", "a"]; an empty or comma-only text gives an empty list, which
// addTags treats as nothing to do.
QStringList parseTagInput(const QString &text) {
    QStringList tags;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString tag = part.trimmed();
        if (!tag.isEmpty()) {
            tags.append(tag);
        }
    }
    return tags;
}

EditablePartition partitionEditable(const QStringList &ids,
                                    const std::function<bool(const QString &)> &canEdit) {
    EditablePartition result;
    for (const QString &id : ids) {
        // Without a rule every id counts as editable and skipped stays 0.
        if (!canEdit || canEdit(id)) {
            result.editable.append(id);
        } else {
            ++result.skipped;
        }
    }
    return result;
}

QString trashedMessage(int count, int skipped) {
    return withSkipped(QString::number(count) + QStringLiteral(" закладок перемещено в корзину"), skipped);
}

QString favoritedMessage(int skipped) {
    return withSkipped(QStringLiteral("Добавлено в избранное"), skipped);
}

QString tagsAddedMessage(int tagCount, int skipped) {
    return withSkipped(QStringLiteral("Добавлено %1 тегов").arg(tagCount), skipped);
}

QString movedMessage(int skipped) {
    return withSkipped(QStringLiteral("Карточки перемещены"), skipped);
}

QString nothingEditableMessage() {
    return QStringLiteral("Выбранные карточки нельзя изменить: нет прав на изменение");
}

BulkCardActions::BulkCardActions(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {}

// With no current provider scope every part stays null, so each action still returns true for a
// non-empty list but neither sends nor shows anything.
BulkCardActions *BulkCardActions::create(QQmlEngine *, QJSEngine *) {
    Parts parts;
    if (ProviderScope *scope = ProviderScope::current()) {
        parts.list = scope->get<CardListNotifier>();
        parts.selection = scope->get<CardSelectionNotifier>();
        parts.snackBars = scope->get<SnackBarController>();
        parts.collections = scope->get<CollectionListNotifier>();
        parts.backend = scope->get<BackendClient>();
        parts.canEdit = scope->get<CanEditCardProvider>();
    }
    return new BulkCardActions(std::move(parts));
}

QVariantMap BulkCardActions::partition(const QStringList &ids, const QJSValue &canEdit) const {
    std::function<bool(const QString &)> allows;
    if (canEdit.isCallable()) {
        // The QJSValue is captured by copy so partitionEditable can call it once per id; a value
        // that is not callable leaves `allows` empty, which counts every id as editable.
        allows = [canEdit](const QString &id) {
            const QJSValue answer = QJSValue(canEdit).call({QJSValue(id)});
            // A rule that fails to answer allows nothing: a card is changed only when it says so.
            return !answer.isError() && answer.toBool();
        };
    }
    const EditablePartition result = partitionEditable(ids, allows);
    return QVariantMap{{QStringLiteral("editable"), result.editable},
                       {QStringLiteral("skipped"), result.skipped}};
}

QVariantList BulkCardActions::moveTargets() const {
    QVariantList targets;
    // The no-collection choice comes first and is offered even when the collections are missing or
    // not yet loaded.
    targets.append(QVariantMap{{QStringLiteral("id"), QString()},
                               {QStringLiteral("name"), QStringLiteral("Без коллекции")},
                               {QStringLiteral("icon"), QStringLiteral("inbox")}});
    if (!m_parts.collections) {
        return targets;
    }
    const auto &value = m_parts.collections->peek();
    if (!value.hasValue()) {
        return targets;
    }
    // Without a canEdit provider every loaded collection is offered.
    const std::vector<Collection> offered =
        m_parts.canEdit ? m_parts.canEdit->writableAmong(value.value()) : value.value();
    // In tree order, nested ones indented under their parent as in the side panel. The nesting is
    // that of every loaded collection, so a child keeps its depth when its parent is not offered.
    std::unordered_set<std::string> offeredIds;
    offeredIds.reserve(offered.size());
    for (const Collection &collection : offered) {
        offeredIds.insert(collection.id);
    }
    // Walks every loaded collection in tree order and keeps only the offered ones, so the depth
    // comes from the full tree and not from the filtered list.
    for (const auto &[collection, depth] : collectionsInTreeOrder(value.value())) {
        if (!offeredIds.contains(collection->id)) {
            continue;
        }
        targets.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(collection->id)},
                                   {QStringLiteral("name"), QString::fromStdString(collection->name)},
                                   {QStringLiteral("icon"), QStringLiteral("folder")},
                                   {QStringLiteral("depth"), depth}});
    }
    return targets;
}

// Returns true when it refused, leaving the selection untouched; an empty list is what remains
// when partition found nothing editable.
bool BulkCardActions::refuseWhenEmpty(const QStringList &ids) const {
    if (!ids.isEmpty()) {
        return false;
    }
    if (m_parts.snackBars) {
        m_parts.snackBars->show(nothingEditableMessage());
    }
    return true;
}

void BulkCardActions::endSelection() const {
    if (m_parts.selection) {
        m_parts.selection->clearCardSelection();
    }
}

bool BulkCardActions::isShown(QObject *page) {
    if (!page) {
        return false;
    }
    const auto *item = qobject_cast<QQuickItem *>(page);
    // A page that is not a QQuickItem counts as shown whatever its state; a null page counts as
    // hidden.
    return !item || item->isVisible();
}

bool BulkCardActions::trashCards(const QStringList &ids, int skipped) {
    if (refuseWhenEmpty(ids)) {
        return false;
    }
    endSelection();
    // The undo is offered once the backend has answered, for the cards it did trash.
    const QPointer<BulkCardActions> self(this);
    // The ids are captured by value because the coroutines outlive this call.
    BulkWrite write = [ids](CardListNotifier &list) { return list.moveCardsToTrashReported(ids); };
    // The message counts report.done cards, while the undo restores the ids that were sent.
    auto confirm = [self, ids](SnackBarController &bars, const Report &report, int left) {
        const int id = bars.show(
            trashedMessage(report.done, left), QStringLiteral("Отменить"),
            [self, ids] {
                if (self) {
                    self->restoreCards(ids);
                }
            },
            kBulkUndoVisibleMs);
        // It carries an action, which would keep it open: it is closed explicitly.
        QTimer::singleShot(kBulkUndoVisibleMs, &bars, [bars = &bars, id] { bars->close(id); });
        return id;
    };
    // Passes this object as the page and true as shown, so the confirmation depends only on this
    // object and the controller still existing.
    confirmWhenDone(sendTo(m_parts.list, std::move(write), static_cast<int>(ids.size())), m_parts.snackBars,
                    this, true, skipped, std::move(confirm));
    return true;
}

bool BulkCardActions::favoriteCards(const QStringList &ids, int skipped) {
    if (refuseWhenEmpty(ids)) {
        return false;
    }
    endSelection();
    BulkWrite write = [ids](CardListNotifier &list) { return list.addCardsToFavoritesReported(ids); };
    confirmWhenDone(sendTo(m_parts.list, std::move(write), static_cast<int>(ids.size())), m_parts.snackBars,
                    this, true, skipped, plainConfirmation([](int left) { return favoritedMessage(left); }));
    return true;
}

// Tags are checked before the ids, so a text without tags returns false with no refusal snack bar,
// even for an empty selection.
bool BulkCardActions::addTags(const QStringList &ids, int skipped, const QString &text, QObject *page) {
    const QStringList tags = parseTagInput(text);
    if (tags.isEmpty()) {
        return false;
    }
    if (refuseWhenEmpty(ids)) {
        return false;
    }
    // Asked before the selection ends, which hides the bar.
    const bool shown = isShown(page);
    endSelection();
    BulkWrite write = [ids, tags](CardListNotifier &list) { return list.addTagsToCardsReported(ids, tags); };
    // Counts the parsed tags with repeats included; e.g. "a, a" reports 2 tags.
    const auto tagCount = static_cast<int>(tags.size());
    confirmWhenDone(sendTo(m_parts.list, std::move(write), static_cast<int>(ids.size())), m_parts.snackBars,
                    page, shown, skipped,
                    plainConfirmation([tagCount](int left) { return tagsAddedMessage(tagCount, left); }));
    return true;
}

bool BulkCardActions::moveCards(const QStringList &ids, int skipped, const QString &collectionId,
                                QObject *page) {
    if (refuseWhenEmpty(ids)) {
        return false;
    }
    const bool shown = isShown(page);
    endSelection();
    // An empty id becomes nullopt, which is what the list receives for taking cards out of every
    // collection.
    const std::optional<QString> target =
        collectionId.isEmpty() ? std::nullopt : std::optional<QString>(collectionId);
    BulkWrite write = [ids, target](CardListNotifier &list) {
        return list.moveCardsToCollectionReported(ids, target);
    };
    confirmWhenDone(sendTo(m_parts.list, std::move(write), static_cast<int>(ids.size())), m_parts.snackBars,
                    page, shown, skipped, plainConfirmation([](int left) { return movedMessage(left); }));
    return true;
}

void BulkCardActions::restoreCards(QStringList ids) {
    if (m_parts.list) {
        // The ids are moved into the list's call; without a list the undo does nothing.
        m_parts.list->restoreCardsAsync(std::move(ids));
    }
}

} // namespace tavrin
