/*
 * A notification service that does no platform work: init marks it ready, while schedule and
 * cancel complete immediately.
 */
#include "services/notification_service.h"

namespace tavrin {

NotificationService::NotificationService(QObject *parent)
    : QObject(parent) {}

void NotificationService::setTapHandler(TapHandler handler) {
    m_tapHandler = std::move(handler);
}

QCoro::Task<> NotificationService::init() {
    m_ready = true;
    co_return;
}

QCoro::Task<> NotificationService::schedule(QString, QString, QString, QDateTime) {
    co_return;
}

QCoro::Task<> NotificationService::cancel(QString) {
    co_return;
}

} // namespace tavrin
