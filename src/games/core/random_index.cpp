/*
 * Builds a RandomIndex around one shared Mersenne Twister seeded from std::random_device, so
 * copies of the function share one sequence.
 */
#include "games/core/random_index.h"

#include <memory>
#include <random>

namespace tavrin::games {

RandomIndex makeRandomIndex() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(*engine); };
}

} // namespace tavrin::games
