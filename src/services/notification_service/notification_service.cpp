/*
 * Reminder notifications through a NotificationPlatform. The constructor routes the platform's
 * `tapped` signal to onTapped and forwards `delivered` as reminderDelivered. init must succeed
 * first: until it does, every schedule, show and cancel call returns without effect and
 * scheduledIds is empty. On success, init hands the tap handler the payload that launched the app,
 * or else the one stashed by notificationBackgroundTapHandler. Platform and preference failures
 * are logged, never thrown.
 */
#include "services/notification_service/notification_service.h"

#include "platform/microtask.h"
#include "platform/preferences.h"
#include "services/notification_service/notification_id.h"

#include <QDebug>
#include <exception>

namespace tavrin {
namespace {

// Rethrows the captured error to reach its message; anything that is not a std::exception is
// reported as "unknown error".
QString describe(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void logFailure(const char *prefix, const std::exception_ptr &error) {
    qDebug().noquote() << QString::fromUtf8(prefix) + describe(error);
}

} // namespace

// Runs without the service: the payload is kept in preferences so that the next init can hand it
// over; an empty payload is ignored.
void notificationBackgroundTapHandler(Preferences &preferences, const QString &payload) {
    if (!payload.isEmpty()) {
        preferences.setString(QString::fromLatin1(kPendingBackgroundTapKey), payload);
    }
}

NotificationService::NotificationService(Preferences &preferences,
                                         std::unique_ptr<NotificationPlatform> platform, Options options,
                                         QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_platform(std::move(platform))
    , m_options(std::move(options)) {
    connect(m_platform.get(), &NotificationPlatform::tapped, this, &NotificationService::onTapped);
    connect(m_platform.get(), &NotificationPlatform::delivered, this,
            &NotificationService::reminderDelivered);
}

NotificationService::~NotificationService() = default;

void NotificationService::setTapHandler(TapHandler handler) {
    m_tapHandler = std::move(handler);
}

// Once ready, further calls return at once. If initialize throws, m_ready stays false and a later
// call tries again.
QCoro::Task<> NotificationService::init() {
    if (m_ready) {
        co_return;
    }
    try {
        m_platform->initialize(m_options.settings);
        m_ready = true;
        // A launch payload wins over the stash, but the stash is removed either way so it cannot
        // be delivered on a later start.
        std::optional<QString> candidate = m_platform->launchPayload();
        try {
            const QString key = QString::fromLatin1(kPendingBackgroundTapKey);
            if (const std::optional<QString> stashed = m_preferences.getString(key)) {
                m_preferences.remove(key);
                if (!candidate) {
                    candidate = stashed;
                }
            }
        } catch (...) {
            logFailure("NotificationService: failed reading background stash: ", std::current_exception());
        }
        if (candidate && !candidate->isEmpty()) {
            // The handler is read when the microtask runs, not now, so a handler set just after
            // init returns still receives this payload.
            postMicrotask(this, [this, payload = *candidate] {
                if (m_tapHandler) {
                    m_tapHandler(payload);
                }
            });
        }
    } catch (...) {
        logFailure("NotificationService.init failed: ", std::current_exception());
    }
    co_return;
}

// An empty payload, or no handler yet, drops the tap.
void NotificationService::onTapped(const QString &payload) {
    if (!payload.isEmpty() && m_tapHandler) {
        m_tapHandler(payload);
    }
}

QCoro::Task<> NotificationService::schedule(QString cardId, QString title, QString body, DateTime time) {
    scheduleNow(cardId, title, body, time);
    co_return;
}

// Replacing the earlier notification and scheduling the new one is one platform call, so a
// failure cannot leave the card with its old reminder, and two overlapping calls for one card
// leave one notification.
void NotificationService::scheduleNow(const QString &cardId, const QString &title, const QString &body,
                                      const DateTime &time) {
    if (!m_ready) {
        return;
    }
    const int id = notificationIdFor(cardId);
    // A time already past cancels any reminder for the card instead of scheduling one.
    if (time.isBefore(m_options.now())) {
        cancelNow(cardId);
        return;
    }
    try {
        // The card id goes along with the notification, and the id from notificationIdFor replaces
        // any notification the card already has.
        m_platform->schedule(id, title, body, time.toUtc().toQDateTime(), cardId);
    } catch (...) {
        logFailure("NotificationService.schedule failed: ", std::current_exception());
    }
}

// Uses the current time and the card's usual id, so it takes the place of any reminder scheduled
// for that card.
void NotificationService::showNow(const QString &cardId, const QString &title, const QString &body) {
    if (!m_ready) {
        return;
    }
    try {
        m_platform->schedule(notificationIdFor(cardId), title, body, m_options.now().toUtc().toQDateTime(),
                             cardId);
    } catch (...) {
        logFailure("NotificationService.schedule failed: ", std::current_exception());
    }
}

QCoro::Task<> NotificationService::cancel(QString cardId) {
    cancelNow(cardId);
    co_return;
}

void NotificationService::cancelNow(const QString &cardId) {
    cancelById(notificationIdFor(cardId));
}

void NotificationService::cancelById(int notificationId) {
    if (!m_ready) {
        return;
    }
    try {
        m_platform->cancel(notificationId);
    } catch (...) {
        logFailure("NotificationService.cancel failed: ", std::current_exception());
    }
}

void NotificationService::cancelAll() {
    if (!m_ready) {
        return;
    }
    try {
        m_platform->cancelAll();
    } catch (...) {
        logFailure("NotificationService.cancel failed: ", std::current_exception());
    }
}

// Empty before init has succeeded; the platform is not asked.
std::vector<int> NotificationService::scheduledIds() const {
    return m_ready ? m_platform->scheduledIds() : std::vector<int>{};
}

} // namespace tavrin
