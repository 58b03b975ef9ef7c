/*
 * Holds the application's single card selection and exposes it to QML as a singleton. Each mutator
 * derives a new CardSelection from the current one through the selection helpers and passes it to
 * set(), so the three QML properties all notify through one changed() signal. create() does not
 * construct anything; it hands QML the instance the current ProviderScope already owns.
 */
#include "data/selection/card_selection_notifier.h"

#include "common/string_lists.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>

namespace tavrin {

CardSelectionNotifier::CardSelectionNotifier(QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent) {}

CardSelectionNotifier *CardSelectionNotifier::create(QQmlEngine *, QJSEngine *) {
    auto *instance =
        ProviderScope::current() ? ProviderScope::current()->get<CardSelectionNotifier>() : nullptr;
    // Q_ASSERT_X is active only in debug builds; in a release build a missing scope makes this
    // return nullptr to QML.
    Q_ASSERT_X(instance, "CardSelection", "the application scope provides the selection before QML loads");
    // CppOwnership stops the JavaScript engine from deleting an object that the provider scope
    // owns.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QStringList CardSelectionNotifier::selectedIds() const {
    QStringList ids;
    // count() is the size of the id set, so reserving it means the loop never reallocates.
    ids.reserve(count());
    for (const std::string &id : m_value.selectedIds) {
        ids.append(QString::fromStdString(id));
    }
    return ids;
}

bool CardSelectionNotifier::isSelected(const QString &id) const {
    return m_value.selectedIds.contains(id.toStdString());
}

void CardSelectionNotifier::clearCardSelection() {
    set(clearedCardSelection());
}

void CardSelectionNotifier::selectAllCards(const QStringList &ids) {
    std::vector<std::string> list = toStdStrings(ids);
    set(allCardsSelected(list));
}

void CardSelectionNotifier::toggleCardSelection(const QString &id) {
    set(cardSelectionToggled(m_value, id.toStdString()));
}

void CardSelectionNotifier::startCardSelection() {
    set(cardSelectionStarted(m_value));
}

void CardSelectionNotifier::set(CardSelection value) {
    // An equal value emits nothing; for example, clearing an already empty selection with
    // selection mode off leaves bindings untouched.
    if (value == m_value) {
        return;
    }
    m_value = std::move(value);
    emit changed();
}

} // namespace tavrin
