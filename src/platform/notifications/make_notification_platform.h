#pragma once

#include "platform/notifications/notification_platform.h"

#include <memory>

namespace tavrin {

// The notification platform of this desktop.
std::unique_ptr<NotificationPlatform> makeNotificationPlatform();

} // namespace tavrin
