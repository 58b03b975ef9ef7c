#pragma once

// Local notifications for card reminders, and the hand-over of a tapped notification's payload
// (a card id) to the tap handler that start-up installs. For now it shows nothing: init,
// schedule and cancel do no work, and no tap ever arrives.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

namespace tavrin {

class NotificationService : public QObject {
    Q_OBJECT

public:
    using TapHandler = std::function<void(const QString &payload)>;

    explicit NotificationService(QObject *parent = nullptr);

    // The handler a tapped notification's payload goes to; empty until start-up sets it.
    void setTapHandler(TapHandler handler);
    const TapHandler &tapHandler() const noexcept { return m_tapHandler; }

    // Never throws.
    QCoro::Task<> init();
    bool isReady() const noexcept { return m_ready; }
    // `localTime` is the reminder's local wall-clock time.
    QCoro::Task<> schedule(QString cardId, QString title, QString body, QDateTime localTime);
    QCoro::Task<> cancel(QString cardId);

private:
    TapHandler m_tapHandler;
    bool m_ready = false;
};

} // namespace tavrin
