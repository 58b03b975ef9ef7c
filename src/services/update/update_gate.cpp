/*
 * Runs the silent update check through an UpdateGate of three functions. forPreferences wires them
 * to the system clock and to the preferences store, which the lambdas hold by reference, so the
 * store must outlive the gate. checkForUpdateAtMostDaily reads the last time and skips inside the
 * interval; otherwise it awaits the check and stores the current time unless the check returned
 * Error.
 */
#include "services/update/update_gate.h"

#include "platform/preferences.h"

#include <QDateTime>

namespace tavrin {

UpdateGate UpdateGate::forPreferences(Preferences &preferences) {
    UpdateGate gate;
    gate.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Milliseconds since the epoch do not fit the store's int: kept as the number's text.
    gate.readLastCheck = [&preferences]() -> std::optional<qint64> {
        const std::optional<QString> text = preferences.getString(QString::fromLatin1(kUpdateLastCheckKey));
        bool ok = false;
        // Missing or non-numeric text gives nullopt, which the daily check reads as 0, so a check
        // runs.
        const qint64 value = text ? text->toLongLong(&ok) : 0;
        return ok ? std::optional<qint64>(value) : std::nullopt;
    };
    gate.writeLastCheck = [&preferences](qint64 value) {
        preferences.setString(QString::fromLatin1(kUpdateLastCheckKey), QString::number(value));
    };
    return gate;
}

QCoro::Task<std::optional<UpdateInfo>>
checkForUpdateAtMostDaily(UpdateGate gate, std::function<QCoro::Task<UpdateCheckResult>()> check) {
    const qint64 last = gate.readLastCheck().value_or(0);
    const qint64 now = gate.nowMs();
    if (now - last < kUpdateCheckIntervalMs) {
        co_return std::nullopt;
    }
    const UpdateCheckResult result = co_await check();
    if (result.status == UpdateCheckStatus::Error) {
        co_return std::nullopt;
    }
    gate.writeLastCheck(now);
    co_return result.info;
}

} // namespace tavrin
