#pragma once

// The CAM16 colour appearance model, reduced to what HCT needs: hue, chroma and lightness J of
// an sRGB colour under the default viewing conditions.

#include "platform/material_color/color_math.h"

namespace tavrin::color {

struct Cam16 {
    double hue = 0.0; // degrees, [0, 360)
    double chroma = 0.0;
    double j = 0.0; // lightness, 0..100
};

Cam16 cam16FromArgb(Argb argb);

// The model's post-adaptation non-linearity and its inverse, on discounted cone responses that are
// already scaled by FL / 100.
double adaptedResponse(double scaledComponent);
double inverseAdaptedResponse(double adapted);

} // namespace tavrin::color
