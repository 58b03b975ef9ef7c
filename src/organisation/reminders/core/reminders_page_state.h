#pragma once

// The reminders page: the signed-in user's upcoming reminders, soonest first, as a list for the
// view, with pull to refresh and the removal of one reminder. The page watches the reminders
// provider for as long as it lives.

#include "models/card.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavrin {

class RemindersProvider;
class CardListNotifier;

class ReminderListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reminders page")

public:
    enum Role { CardRole = Qt::UserRole + 1, CardIdRole, TitleRole, DateTextRole, TimeUntilTextRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCards(std::vector<Card> cards, const DateTime &now);

private:
    std::vector<Card> m_cards;
    DateTime m_now;
};

class RemindersPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QAbstractItemModel *reminders READ reminders CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY statusChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    enum Status { Loading, Empty, Ready, Error };
    Q_ENUM(Status)

    explicit RemindersPageState(QObject *parent = nullptr);
    // Tests give the provider and the list directly.
    RemindersPageState(RemindersProvider *provider, CardListNotifier *list, QObject *parent = nullptr);
    ~RemindersPageState() override;

    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    QAbstractItemModel *reminders() noexcept { return &m_model; }
    int count() const { return m_model.rowCount(); }
    bool refreshing() const noexcept { return m_refreshing; }

    // Fetches the reminders again; `refreshing` holds until the answer is in.
    Q_INVOKABLE void refresh();
    // Clears the reminder of a card (and its notification), then fetches the list again.
    Q_INVOKABLE void removeReminder(const QString &cardId);

signals:
    void statusChanged();
    void refreshingChanged();

private:
    void follow();
    void setRefreshing(bool value);

    QPointer<RemindersProvider> m_provider;
    QPointer<CardListNotifier> m_list;
    ReminderListModel m_model;
    Status m_status = Loading;
    QString m_errorText;
    bool m_refreshing = false;
};

} // namespace tavrin
