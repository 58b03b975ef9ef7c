/*
 * Turns a hue part of the way towards another along the shorter arc, then rebuilds a colour in HCT
 * with only its hue changed.
 */
#include "platform/material_color/blend.h"

#include "platform/material_color/hct.h"

#include <algorithm>

namespace tavrin::color {

namespace {

constexpr double kMaxRotationDegrees = 15.0;

} // namespace

double harmonizedHue(double fromHue, double toHue) {
    fromHue = sanitizeDegrees(fromHue);
    toHue = sanitizeDegrees(toHue);
    // Half the gap, capped: hues 25 and 265 are 120 apart, so the turn is 15, not 60.
    const double rotation = std::min(differenceDegrees(fromHue, toHue) * 0.5, kMaxRotationDegrees);
    return sanitizeDegrees(fromHue + rotation * rotationDirection(fromHue, toHue));
}

Argb harmonize(Argb design, Argb key) {
    const Hct from = hctFromArgb(design);
    const Hct to = hctFromArgb(key);
    return argbFromHct({harmonizedHue(from.hue, to.hue), from.chroma, from.tone});
}

} // namespace tavrin::color
