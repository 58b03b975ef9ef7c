#pragma once

// A tonal palette: one hue and chroma, any tone on demand.

#include "platform/material_color/hct.h"

namespace tavrin::color {

struct TonalPalette {
    double hue = 0.0;
    double chroma = 0.0;

    Argb tone(double t) const { return argbFromHct({hue, chroma, t}); }
};

} // namespace tavrin::color
