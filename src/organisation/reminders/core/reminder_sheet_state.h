#pragma once

// The reminder sheet of one card: what its reminder says now, where the date and time pickers
// start and end, the quick choices, and the writes (set, change, clear) through the card list.
// The sheet finishes once a write has run; a failed write shows in the card list's error state.

#include "models/card.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

namespace tavrin {

class CardListNotifier;

class ReminderSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardChanged)
    Q_PROPERTY(bool hasReminder READ hasReminder NOTIFY cardChanged)
    Q_PROPERTY(bool active READ active NOTIFY cardChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY cardChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY cardChanged)
    Q_PROPERTY(QString applyText READ applyText NOTIFY cardChanged)
    // Days go to QML as the local noon of that day, so that no zone offset can move them.
    Q_PROPERTY(QDateTime initialDay READ initialDay NOTIFY cardChanged)
    Q_PROPERTY(int initialHour READ initialHour NOTIFY cardChanged)
    Q_PROPERTY(int initialMinute READ initialMinute NOTIFY cardChanged)
    Q_PROPERTY(QDateTime firstDay READ firstDay NOTIFY cardChanged)
    Q_PROPERTY(QDateTime lastDay READ lastDay NOTIFY cardChanged)
    Q_PROPERTY(QVariantList quickChoices READ quickChoices NOTIFY cardChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ReminderSheetState(QObject *parent = nullptr);
    // Tests give the list and the clock.
    ReminderSheetState(CardListNotifier *list, std::function<DateTime()> now, QObject *parent = nullptr);

    QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);

    bool hasReminder() const { return remindAt().has_value(); }
    bool active() const;
    QString dateText() const;
    // "Сработает через 3 часа" for a reminder ahead, the past-reminder text for one that passed,
    // the hint without one.
    QString statusText() const;
    QString applyText() const;
    QDate initialDate() const;
    int initialHour() const;
    int initialMinute() const;
    QDate firstDate() const;
    QDate lastDate() const;
    QDateTime initialDay() const { return noonOf(initialDate()); }
    QDateTime firstDay() const { return noonOf(firstDate()); }
    QDateTime lastDay() const { return noonOf(lastDate()); }
    // {label, dateText} for each choice, as of now; the times shown are the ones a tap stores.
    QVariantList quickChoices() const;
    bool busy() const noexcept { return m_busy; }

    // The picked day inside the selectable range, with an hour and a minute in range.
    bool canApply(const QDate &day, int hour, int minute) const;
    // Writes the picked time (a time already past is stored too; it simply never fires).
    void apply(const QDate &day, int hour, int minute);
    // The same for QML, with the month counted from 1.
    Q_INVOKABLE bool canApplyDay(int year, int month, int day, int hour, int minute) const {
        return canApply(QDate(year, month, day), hour, minute);
    }
    Q_INVOKABLE void applyDay(int year, int month, int day, int hour, int minute) {
        apply(QDate(year, month, day), hour, minute);
    }
    // The choice of that index as last shown (a minute later the list may differ: at 17:00
    // "Сегодня вечером" leaves it).
    Q_INVOKABLE void applyQuickChoice(int index);
    Q_INVOKABLE void clear();

signals:
    void cardChanged();
    void busyChanged();
    // The write ran; the sheet closes.
    void finished();

private:
    static QDateTime noonOf(const QDate &day) { return QDateTime(day, QTime(12, 0)); }
    std::optional<DateTime> remindAt() const;
    void write(std::optional<DateTime> time);
    void setBusy(bool value);

    QPointer<CardListNotifier> m_list;
    std::function<DateTime()> m_now;
    QString m_cardId;
    bool m_busy = false;
    // The times of the quick choices the sheet last showed.
    mutable std::vector<DateTime> m_shownChoices;
};

} // namespace tavrin
