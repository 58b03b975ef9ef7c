/*
 * Stands in for the notification platform in tests. Each override records its call, and the fail
 * flags make initialize, schedule and cancel throw NotificationPlatformError. The scheduled map is
 * the state that schedule, cancel and cancelAll change and that scheduledIds reports, in ascending
 * id order because the map is ordered. tap lets a test emit tapped with any payload.
 */
#pragma once

// A notification platform that records what it is asked and can be told to fail or to report a
// tap. Taps and deliveries are emitted on request.

#include "platform/notifications/notification_platform.h"

#include <QStringList>
#include <map>

namespace tavrin::test {

class FakeNotificationPlatform : public NotificationPlatform {
public:
    struct Entry {
        QString title;
        QString body;
        QDateTime utc;
        QString payload;
    };

    void initialize(const NotificationSettings &settings) override {
        // The count and the settings are stored before the failure check, so a failed initialize
        // is still counted and its settings can still be inspected.
        ++initializations;
        lastSettings = settings;
        if (failInitialize) {
            throw NotificationPlatformError("no notification service");
        }
    }
    std::optional<QString> launchPayload() const override { return launch; }
    void schedule(int id, const QString &title, const QString &body, const QDateTime &utc,
                  const QString &payload) override {
        // The call is logged before the fail flag is checked, so a refused schedule or cancel
        // still appears in calls.
        calls << QStringLiteral("schedule %1").arg(id);
        if (failSchedule) {
            throw NotificationPlatformError("schedule refused");
        }
        // Scheduling again under the same id replaces the earlier entry instead of adding a second
        // one.
        scheduled.insert_or_assign(id, Entry{title, body, utc, payload});
    }
    void cancel(int id) override {
        calls << QStringLiteral("cancel %1").arg(id);
        if (failCancel) {
            throw NotificationPlatformError("cancel refused");
        }
        scheduled.erase(id);
    }
    // cancelAll has no fail flag and always empties the map.
    void cancelAll() override {
        calls << QStringLiteral("cancelAll");
        scheduled.clear();
    }
    std::vector<int> scheduledIds() const override {
        std::vector<int> ids;
        for (const auto &entry : scheduled) {
            ids.push_back(entry.first);
        }
        return ids;
    }

    void tap(const QString &payload) { emit tapped(payload); }

    int initializations = 0;
    NotificationSettings lastSettings;
    bool failInitialize = false;
    bool failSchedule = false;
    bool failCancel = false;
    std::optional<QString> launch;
    QStringList calls;
    std::map<int, Entry> scheduled;
};

} // namespace tavrin::test
