/*
 * Computes the CAM16 hue, chroma and J of an sRGB colour under the default viewing conditions. The
 * colour goes from linear RGB through XYZ to cone responses, and then through the adaptation
 * non-linearity into opponent coordinates. adaptedResponse and inverseAdaptedResponse are the pair
 * other colour-space code uses to move into and out of the adapted space.
 */
#include "platform/material_color/cam16.h"

#include "platform/material_color/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrin::color {

namespace {

constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

double signum(double value) {
    return value < 0.0 ? -1.0 : (value > 0.0 ? 1.0 : 0.0);
}

} // namespace

double adaptedResponse(double scaledComponent) {
    const double factor = std::pow(std::abs(scaledComponent), 0.42);
    // The power drops the sign, and signum restores it, so the function is odd and zero maps to
    // zero.
    return signum(scaledComponent) * 400.0 * factor / (factor + 27.13);
}

double inverseAdaptedResponse(double adapted) {
    const double magnitude = std::abs(adapted);
    // A magnitude above 400 makes the ratio negative, and the max turns that into 0.
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

Cam16 cam16FromArgb(Argb argb) {
    const ViewingConditions &vc = defaultViewingConditions();
    const Vec3 cone = multiply(kCat16FromXyz, multiply(kXyzFromLinrgb, linrgbFromArgb(argb)));

    Vec3 adapted{};
    for (std::size_t i = 0; i < 3; ++i) {
        // linrgb is on 0..100, so the value is divided by 100 after it is scaled by FL and the
        // per-channel discount.
        adapted[i] = adaptedResponse(vc.fl * vc.rgbD[i] * cone[i] / 100.0);
    }
    const auto [rA, gA, bA] = adapted;

    // Opponent dimensions: redness-greenness a and yellowness-blueness b.
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    Cam16 cam;
    cam.hue = sanitizeDegrees(std::atan2(b, a) * kRadiansToDegrees);

    const double achromatic = p2 * vc.nbb;
    cam.j = 100.0 * std::pow(achromatic / vc.aw, vc.c * vc.z);

    // Hue angles below 20.14 belong to the top of the eccentricity curve's period.
    const double huePrime = cam.hue < 20.14 ? cam.hue + 360.0 : cam.hue;
    const double eccentricity = 0.25 * (std::cos(huePrime / kRadiansToDegrees + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eccentricity * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.backgroundYToWhiteY), 0.73);
    // Chroma grows with the square root of J, so black, whose J is 0, has chroma 0.
    cam.chroma = alpha * std::sqrt(cam.j / 100.0);
    return cam;
}

} // namespace tavrin::color
