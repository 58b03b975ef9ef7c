#include "platform/notifications/make_notification_platform.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include "platform/notifications/freedesktop_notifications.h"
#endif

namespace tavrin {
namespace {

#if !(defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD))
// Where no implementation exists yet: initialising fails, so the service stays off for the run.
class MissingNotifications : public NotificationPlatform {
public:
    // Throwing here is the documented refusal of initialize, so callers handle this platform like
    // one with no service running.
    void initialize(const NotificationSettings &) override {
        throw NotificationPlatformError("no local notifications on this system");
    }
    std::optional<QString> launchPayload() const override { return std::nullopt; }
    void schedule(int, const QString &, const QString &, const QDateTime &, const QString &) override {}
    void cancel(int) override {}
    void cancelAll() override {}
    std::vector<int> scheduledIds() const override { return {}; }
};
#endif

} // namespace

// Each call builds a new instance, which the caller owns and must initialize before scheduling.
std::unique_ptr<NotificationPlatform> makeNotificationPlatform() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return std::make_unique<FreedesktopNotifications>();
#else
    return std::make_unique<MissingNotifications>();
#endif
}

} // namespace tavrin
