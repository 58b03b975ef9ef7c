#pragma once

// Harmonisation: nudging a colour's hue towards another's so they sit together, while keeping
// its chroma and tone (and so its contrast).

#include "platform/material_color/color_math.h"

namespace tavrin::color {

// `fromHue` turned towards `toHue` the shorter way round, by half the difference and at most
// 15 degrees. When the two are opposite, the turn is anticlockwise (increasing).
double harmonizedHue(double fromHue, double toHue);

// `design` with its HCT hue harmonised towards the hue of `key`.
Argb harmonize(Argb design, Argb key);

} // namespace tavrin::color
