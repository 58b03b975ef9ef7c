#pragma once

// The trash page's actions on the shared trash list and card selection. Entering the page clears
// the selection (ids chosen on a card list are not the trash's) and loads the trash afresh; every
// action on several cards takes only the ids that are in the loaded trash at that moment.

#include "cards/core/trash/trash_notifier.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CardSelectionNotifier;
class SnackBarController;

// The texts of the confirmation dialogs.
QString deleteForeverText(int count);
QString emptyTrashText(int count);

class TrashPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(TrashNotifier::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // "Очистить": only while the list holds cards.
    Q_PROPERTY(bool canEmpty READ canEmpty NOTIFY countChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)

public:
    explicit TrashPageState(QObject *parent = nullptr);
    ~TrashPageState() override;

    TrashNotifier::Status status() const;
    QAbstractItemModel *cards() const;
    int count() const;
    bool canEmpty() const;
    bool selectionMode() const;
    QStringList selectedIds() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void tap(const QString &id);
    Q_INVOKABLE void longPress();
    Q_INVOKABLE void clearSelection();
    // "Выбрать все": every card of the list, when it holds data.
    Q_INVOKABLE void selectAll();
    // The selected ids the trash actions would act on.
    Q_INVOKABLE QStringList selectedTrashIds() const;
    Q_INVOKABLE QStringList trashIdsAmong(const QStringList &ids) const;

    // "Восстановить" of the selection bar: restores without waiting, ends the selection.
    Q_INVOKABLE void restoreSelected();
    // "Восстановить" of one card: "Закладка восстановлена" once the backend agreed, the error
    // otherwise.
    Q_INVOKABLE void restoreOne(const QString &id);
    // After "Удалить" in the confirmation: deletes without waiting, ends the selection.
    Q_INVOKABLE void deleteForever(const QStringList &ids);
    // After "Очистить" in the confirmation.
    Q_INVOKABLE void emptyTrash();

    Q_INVOKABLE QString deleteForeverText(int count) const { return tavrin::deleteForeverText(count); }
    Q_INVOKABLE QString emptyTrashText(int count) const { return tavrin::emptyTrashText(count); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void statusChanged();
    void countChanged();
    void selectionChanged();

private:
    QCoro::Task<> restoreOneAsync(QString id);

    QPointer<TrashNotifier> m_trash;
    QPointer<CardSelectionNotifier> m_selection;
    QPointer<SnackBarController> m_snackBars;
};

} // namespace tavrin
