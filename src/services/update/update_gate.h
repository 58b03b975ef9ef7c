#pragma once

// The silent start-up check runs at most once a day: the time of the last check that did not
// fail is kept under `update_last_check` (milliseconds since the epoch).

#include "services/update/update_manifest.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace tavrin {

class Preferences;

inline constexpr auto kUpdateLastCheckKey = "update_last_check";
inline constexpr qint64 kUpdateCheckIntervalMs = 24LL * 60 * 60 * 1000;

struct UpdateGate {
    std::function<qint64()> nowMs;
    std::function<std::optional<qint64>()> readLastCheck;
    std::function<void(qint64)> writeLastCheck;

    static UpdateGate forPreferences(Preferences &preferences);
};

// None without a request when the last check is less than a day ago (a clock set back counts as
// less); else the check's offer, the time stored unless the check failed.
QCoro::Task<std::optional<UpdateInfo>>
checkForUpdateAtMostDaily(UpdateGate gate, std::function<QCoro::Task<UpdateCheckResult>()> check);

} // namespace tavrin
