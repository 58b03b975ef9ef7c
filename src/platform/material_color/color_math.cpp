/*
 * Converts between 8-bit sRGB, linear light on 0..100, relative luminance Y and CIE L*, and
 * supplies the hue-angle and matrix helpers the colour-space code builds on. Each channel is
 * linearised on its own. Going back, each channel is rounded and clamped to 0..255, so
 * argbFromLinrgb always yields an opaque colour in range.
 */
#include "platform/material_color/color_math.h"

#include <algorithm>
#include <cmath>

namespace tavrin::color {

namespace {

// Below this L* the CIE curve is linear; the cube root would not be monotonic enough.
constexpr double kLinearLstarLimit = 8.0;
// These are the CIE constants. kKappa * kEpsilon is 8, so lstarFromY changes branch at the same
// point as yFromLstar.
constexpr double kKappa = 24389.0 / 27.0;
constexpr double kEpsilon = 216.0 / 24389.0;

} // namespace

double linearizedFraction(double encoded) {
    const double linear = encoded <= 0.040449936 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    return linear * 100.0;
}

double linearized(int channel) {
    return linearizedFraction(channel / 255.0);
}

double delinearizedExact(double linear) {
    const double normalized = linear / 100.0;
    const double encoded =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
}

// Out-of-range linear values are clamped, not wrapped: 120 gives 255, and a negative value gives
// 0.
int delinearized(double linear) {
    return std::clamp(static_cast<int>(std::round(delinearizedExact(linear))), 0, 255);
}

Vec3 linrgbFromArgb(Argb argb) {
    return {linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))};
}

Argb argbFromLinrgb(const Vec3 &linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

double yFromLstar(double lstar) {
    if (lstar > kLinearLstarLimit) {
        const double cubeRoot = (lstar + 16.0) / 116.0;
        return cubeRoot * cubeRoot * cubeRoot * 100.0;
    }
    return lstar / kKappa * 100.0;
}

double lstarFromY(double y) {
    const double normalized = y / 100.0;
    if (normalized <= kEpsilon) {
        return kKappa * normalized;
    }
    return 116.0 * std::cbrt(normalized) - 16.0;
}

// Alpha is ignored; only the three colour channels feed the luminance row.
double lstarFromArgb(Argb argb) {
    const Vec3 linrgb = linrgbFromArgb(argb);
    return lstarFromY(kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] +
                      kYFromLinrgb[2] * linrgb[2]);
}

Argb argbFromLstar(double lstar) {
    const int channel = delinearized(yFromLstar(lstar));
    return argbFromRgb(channel, channel, channel);
}

double sanitizeDegrees(double degrees) {
    // fmod keeps the sign of its argument: -30 stays -30 and then becomes 330, while 725 folds to
    // 5.
    const double folded = std::fmod(degrees, 360.0);
    if (folded >= 0.0) {
        return folded;
    }
    // A tiny negative angle plus 360 rounds to 360 itself, which is outside the range.
    const double wrapped = folded + 360.0;
    return wrapped < 360.0 ? wrapped : 0.0;
}

double differenceDegrees(double a, double b) {
    // For hues in [0, 360), 350 and 10 give |340 - 180| = 160, and so a difference of 20.
    return 180.0 - std::abs(std::abs(a - b) - 180.0);
}

double rotationDirection(double from, double to) {
    // From 350 to 10, to - from folds to 20, which gives +1. Hues exactly opposite fold to 180 and
    // also give +1.
    return sanitizeDegrees(to - from) <= 180.0 ? 1.0 : -1.0;
}

Vec3 multiply(const Matrix3 &matrix, const Vec3 &vector) {
    Vec3 result{};
    for (std::size_t row = 0; row < 3; ++row) {
        result[row] = matrix[row][0] * vector[0] + matrix[row][1] * vector[1] + matrix[row][2] * vector[2];
    }
    return result;
}

} // namespace tavrin::color
