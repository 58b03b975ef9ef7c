#pragma once

#include <QString>

namespace tavrin {

// The notification id of a card: a positive number below 2^30 from the one-at-a-time hash of the
// card id's UTF-16 code units. The same card id gives the same number in every run, so a
// notification scheduled in an earlier run is replaced and withdrawn by it. The empty id gives 1.
int notificationIdFor(const QString &cardId);

} // namespace tavrin
