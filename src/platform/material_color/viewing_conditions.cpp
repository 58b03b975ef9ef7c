/*
 * Builds CAM16 viewing conditions and hands out one shared instance. makeViewingConditions derives
 * every field from a white point, an adapting luminance, a background L*, a surround and whether
 * the illuminant is discounted. defaultViewingConditions fixes these inputs to display values and
 * caches the result in a function-local static, so the work is done once, on first use.
 */
#include "platform/material_color/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrin::color {

namespace {

constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

double lerp(double start, double stop, double amount) {
    return (1.0 - amount) * start + amount * stop;
}

ViewingConditions makeViewingConditions(const Vec3 &whitePoint, double adaptingLuminance,
                                        double backgroundLstar, double surround, bool discountingIlluminant) {
    // Very dark backgrounds make the model's lightness unstable, so they count as L* 30.
    const double background = std::max(backgroundLstar, 30.0);
    const Vec3 rgbW = multiply(kCat16FromXyz, whitePoint);

    const double f = 0.8 + surround / 10.0;
    // The default surround 2 gives f = 1.0, so c = lerp(0.59, 0.69, 1.0) = 0.69; an f below 0.9
    // interpolates from 0.525 instead.
    const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    // Discounting the illuminant means full adaptation, d = 1; otherwise d grows with the adapting
    // luminance, and the clamp keeps it in [0, 1].
    const double d = std::clamp(
        discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)),
        0.0, 1.0);

    ViewingConditions vc;
    vc.c = c;
    vc.nc = f;
    for (std::size_t i = 0; i < 3; ++i) {
        // With d = 1 each channel is scaled by 100 over the white's response, so the white maps to
        // 100 in every channel; with d = 0 the factor is 1.
        vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
    }

    // k shrinks as the adapting luminance grows, so for bright surroundings k4 is near 0 and fl is
    // dominated by the cube-root term.
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    vc.flRoot = std::pow(vc.fl, 0.25);

    // With the white at Y 100 and the default background of L* 50, this ratio is about 0.18.
    vc.backgroundYToWhiteY = yFromLstar(background) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.backgroundYToWhiteY);
    vc.nbb = 0.725 / std::pow(vc.backgroundYToWhiteY, 0.2);
    vc.ncb = vc.nbb;

    Vec3 rgbA{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    // The white point goes through the same compression as any colour, so aw is the achromatic
    // response against which lightness is later measured.
    vc.aw = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0 * vc.nbb;
    return vc;
}

} // namespace

const ViewingConditions &defaultViewingConditions() {
    // The language initialises this static exactly once, even when several threads make the first
    // call together.
    static const ViewingConditions conditions = makeViewingConditions(
        kWhitePointD65, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return conditions;
}

} // namespace tavrin::color
