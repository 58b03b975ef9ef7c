#pragma once

// The six accent colours the user picks from, and the seed colour an accent index selects.

#include "platform/material_color/color_scheme.h"

#include <array>

namespace tavrin {

inline constexpr std::array<color::Argb, 6> accentPalette{
    0xFF3F51B5, 0xFF8B5CF6, 0xFFEC4899, 0xFF10B981, 0xFFF59E0B, 0xFF06B6D4,
};

// -1 (the wallpaper colours) and anything below 0 give the first colour, anything above 5 the
// last: the seed is always a palette colour.
constexpr color::Argb accentSeedFor(int accentIndex) noexcept {
    const int last = static_cast<int>(accentPalette.size()) - 1;
    const int clamped = accentIndex < 0 ? 0 : (accentIndex > last ? last : accentIndex);
    return accentPalette[static_cast<std::size_t>(clamped)];
}

// Preference keys of the two appearance choices.
inline constexpr char themeModeKey[] = "theme_mode";
inline constexpr char accentIndexKey[] = "accent_index";

} // namespace tavrin
