#pragma once

// The random source of the games: uniform whole numbers in [0, bound). Every game takes one, so
// that tests can script the draws.

#include <functional>

namespace tavrin::games {

using RandomIndex = std::function<int(int bound)>;

// A generator seeded once from the system's entropy; each screen makes its own.
RandomIndex makeRandomIndex();

} // namespace tavrin::games
