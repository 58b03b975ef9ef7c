#pragma once

// CAM16 viewing conditions: the environment a colour is judged in.

#include "platform/material_color/color_math.h"

namespace tavrin::color {

// CIE XYZ to the CAM16 cone-like responses (the CAT16 matrix).
inline constexpr Matrix3 kCat16FromXyz{{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

struct ViewingConditions {
    double backgroundYToWhiteY = 0.0; // n
    double aw = 0.0;                  // achromatic response of the white point
    double nbb = 0.0;
    double ncb = 0.0;
    double c = 0.0; // surround exponent
    double nc = 0.0;
    double fl = 0.0; // luminance-level adaptation factor
    double flRoot = 0.0;
    double z = 0.0;
    Vec3 rgbD{}; // per-channel degree-of-adaptation factors
};

// Conditions of an sRGB display: D65 white, a mid-grey (L* 50) background, average surround and an
// adapting luminance of 200 / pi * Y(L* 50) cd/m2. HCT is defined under exactly these.
const ViewingConditions &defaultViewingConditions();

} // namespace tavrin::color
