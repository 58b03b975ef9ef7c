#pragma once

// The one card selection of the application, behind cardSelectionProvider; views bind to it
// through the QML singleton CardSelection.

#include "data/selection/card_selection.h"
#include "platform/state/provider.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class CardSelectionNotifier : public ProviderBase {
    Q_OBJECT
    QML_NAMED_ELEMENT(CardSelection)
    QML_SINGLETON
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY changed)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    // Not default-constructible: QML must take the scope's instance from create(), not make one.
    explicit CardSelectionNotifier(QObject *parent);

    // The scope's instance; the scope provides it before QML loads.
    static CardSelectionNotifier *create(QQmlEngine *, QJSEngine *);

    const CardSelection &value() const noexcept { return m_value; }
    bool selectionMode() const noexcept { return m_value.selectionMode; }
    QStringList selectedIds() const;
    int count() const noexcept { return static_cast<int>(m_value.selectedIds.size()); }
    Q_INVOKABLE bool isSelected(const QString &id) const;

    Q_INVOKABLE void clearCardSelection();
    Q_INVOKABLE void selectAllCards(const QStringList &ids);
    Q_INVOKABLE void toggleCardSelection(const QString &id);
    Q_INVOKABLE void startCardSelection();

    // Back to no ids and selection mode off (another user signed in).
    void invalidate() override { clearCardSelection(); }

protected:
    void dispose() override {}

private:
    void set(CardSelection value);

    CardSelection m_value;
};

} // namespace tavrin
