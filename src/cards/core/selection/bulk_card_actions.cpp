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

QString withSkipped(QString text, int skipped) {
    if (skipped > 0) {
        text += QStringLiteral(" (пропущено без прав на изменение: %1)").arg(skipped);
    }
    return text;
}

QCoro::Task<> restoreThenReload(QPointer<BackendClient> backend, QPointer<CardListNotifier> list,
                                std::vector<std::string> ids) {
    if (!backend) {
        co_return;
    }
    bool restored = false;
    try {
        const CardRepository repository(*backend);
        co_await repository.restoreBookmarks(std::move(ids));
        restored = true;
    } catch (...) {
        // The cards stay in the trash, where the user finds them.
    }
    if (restored && list) {
        list->reloadCards();
    }
}

} // namespace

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
    const std::vector<Collection> offered =
        m_parts.canEdit ? m_parts.canEdit->writableAmong(value.value()) : value.value();
    // In tree order, nested ones indented under their parent as in the side panel. The nesting is
    // that of every loaded collection, so a child keeps its depth when its parent is not offered.
    std::unordered_set<std::string> offeredIds;
    offeredIds.reserve(offered.size());
    for (const Collection &collection : offered) {
        offeredIds.insert(collection.id);
    }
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
    return !item || item->isVisible();
}

void BulkCardActions::confirm(const QString &text, bool pageShown) const {
    // A page that is no longer shown gets no snack bar.
    if (pageShown && m_parts.snackBars) {
        m_parts.snackBars->show(text);
    }
}

bool BulkCardActions::trashCards(const QStringList &ids, int skipped) {
    if (refuseWhenEmpty(ids)) {
        return false;
    }
    if (m_parts.list) {
        m_parts.list->moveCardsToTrash(ids);
    }
    endSelection();
    if (SnackBarController *bars = m_parts.snackBars) {
        const QPointer<BulkCardActions> self(this);
        const int id = bars->show(
            trashedMessage(static_cast<int>(ids.size()), skipped), QStringLiteral("Отменить"),
            [self, ids] {
                if (self) {
                    self->restoreCards(ids);
                }
            },
            kBulkUndoVisibleMs);
        // It carries an action, which would keep it open: it is closed explicitly.
        QTimer::singleShot(kBulkUndoVisibleMs, bars, [bars, id] { bars->close(id); });
    }
    return true;
}

bool BulkCardActions::favoriteCards(const QStringList &ids, int skipped) {
    if (refuseWhenEmpty(ids)) {
        return false;
    }
    if (m_parts.list) {
        m_parts.list->addCardsToFavorites(ids);
    }
    endSelection();
    if (m_parts.snackBars) {
        m_parts.snackBars->show(favoritedMessage(skipped));
    }
    return true;
}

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
    if (m_parts.list) {
        m_parts.list->addTagsToCards(ids, tags);
    }
    endSelection();
    confirm(tagsAddedMessage(static_cast<int>(tags.size()), skipped), shown);
    return true;
}

bool BulkCardActions::moveCards(const QStringList &ids, int skipped, const QString &collectionId,
                                QObject *page) {
    if (refuseWhenEmpty(ids)) {
        return false;
    }
    const bool shown = isShown(page);
    if (m_parts.list) {
        m_parts.list->moveCardsToCollection(ids, collectionId);
    }
    endSelection();
    confirm(movedMessage(skipped), shown);
    return true;
}

void BulkCardActions::restoreCards(QStringList ids) {
    std::vector<std::string> keys = toStdStrings(ids);
    restoreThenReload(m_parts.backend, m_parts.list, std::move(keys));
}

} // namespace tavrin
