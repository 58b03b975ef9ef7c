#pragma once

// HCT: CAM16 hue and chroma with CIE L* as tone. Tone alone decides contrast, so colours picked
// by tone stay legible on one another whatever their hue.

#include "platform/material_color/color_math.h"

namespace tavrin::color {

struct Hct {
    double hue = 0.0;    // degrees, [0, 360)
    double chroma = 0.0; // 0 for greys; the reachable maximum depends on hue and tone
    double tone = 0.0;   // L*, 0 (black) .. 100 (white)
};

// Alpha is ignored.
Hct hctFromArgb(Argb argb);

// The sRGB colour closest to the request: hue and tone are kept, and when the chroma is out of
// the sRGB gamut the most chromatic colour at that hue and tone is returned instead. Always opaque.
Argb argbFromHct(const Hct &hct);

} // namespace tavrin::color
