#pragma once

// sRGB, linear RGB and CIE L* conversions shared by the colour-space code.

#include <array>
#include <cstdint>

namespace tavrin::color {

using Argb = std::uint32_t;
using Vec3 = std::array<double, 3>;
using Matrix3 = std::array<Vec3, 3>;

// Linear sRGB (D65) to CIE XYZ; both scaled so that white has Y = 100.
inline constexpr Matrix3 kXyzFromLinrgb{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

// The luminance row of kXyzFromLinrgb, used on its own wherever only Y matters.
inline constexpr Vec3 kYFromLinrgb = kXyzFromLinrgb[1];

constexpr int redOf(Argb argb) {
    return static_cast<int>((argb >> 16) & 0xFFu);
}
constexpr int greenOf(Argb argb) {
    return static_cast<int>((argb >> 8) & 0xFFu);
}
constexpr int blueOf(Argb argb) {
    return static_cast<int>(argb & 0xFFu);
}
constexpr int alphaOf(Argb argb) {
    return static_cast<int>((argb >> 24) & 0xFFu);
}

// Opaque colour from 8-bit channels.
constexpr Argb argbFromRgb(int red, int green, int blue) {
    return 0xFF000000u | (static_cast<Argb>(red & 0xFF) << 16) | (static_cast<Argb>(green & 0xFF) << 8) |
           static_cast<Argb>(blue & 0xFF);
}

// Linear light on 0..100 from a gamma-encoded sRGB fraction on 0..1.
double linearizedFraction(double encoded);
// Linear light on 0..100 from an 8-bit sRGB channel.
double linearized(int channel);
// Gamma-encoded sRGB on 0..255, unrounded, from linear light on 0..100.
double delinearizedExact(double linear);
// 8-bit sRGB channel (rounded and clamped) from linear light on 0..100.
int delinearized(double linear);

Vec3 linrgbFromArgb(Argb argb);
Argb argbFromLinrgb(const Vec3 &linrgb);

// Relative luminance Y on 0..100 <-> CIE L* on 0..100.
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
// The grey with the given L*.
Argb argbFromLstar(double lstar);

// An angle in degrees folded into [0, 360).
double sanitizeDegrees(double degrees);
// The unsigned angle between two hues, at most 180.
double differenceDegrees(double a, double b);
// +1 when the shorter way from one hue to another increases the angle, -1 otherwise.
double rotationDirection(double from, double to);

Vec3 multiply(const Matrix3 &matrix, const Vec3 &vector);

} // namespace tavrin::color
