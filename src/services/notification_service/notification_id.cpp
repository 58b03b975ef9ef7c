/*
 * Turns a card id into a stable, positive notification id by hashing its UTF-16 code units.
 */
#include "services/notification_service/notification_id.h"

#include <cstdint>

namespace tavrin {

int notificationIdFor(const QString &cardId) {
    std::uint32_t h = 0;
    for (const QChar unit : cardId) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3fffffffU;
    // Zero becomes 1 so the id is always positive.
    if (h == 0) {
        h = 1;
    }
    return static_cast<int>(h & 0x7fffffffU);
}

} // namespace tavrin
