// Finds the sRGB colour for an HCT triple. Tone fixes the luminance Y, which is linear in linear
// RGB, so the candidates lie on one plane through the RGB cube. A few Newton steps on CAM16's J
// find the colour directly when it is in gamut; otherwise the plane's boundary polygon is
// bisected by hue, refining along the planes where an 8-bit channel value changes, so the result
// is the most chromatic displayable colour at that hue and tone.

#include "platform/material_color/cam16.h"
#include "platform/material_color/hct.h"
#include "platform/material_color/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tavrin::color {

namespace {

constexpr double kPi = std::numbers::pi;

Matrix3 inverse(const Matrix3 &m) {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    return {{
        {c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
         (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
        {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
         (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
        {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
         (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det},
    }};
}

// Linear RGB straight to the scaled, illuminant-discounted cone responses that enter the CAM16
// non-linearity, and back; folding the matrices together keeps the inner loops short.
struct SolverMatrices {
    Matrix3 scaledDiscountFromLinrgb{};
    Matrix3 linrgbFromScaledDiscount{};
};

const SolverMatrices &solverMatrices() {
    static const SolverMatrices matrices = [] {
        const ViewingConditions &vc = defaultViewingConditions();
        SolverMatrices result;
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t col = 0; col < 3; ++col) {
                double sum = 0.0;
                for (std::size_t k = 0; k < 3; ++k) {
                    sum += kCat16FromXyz[row][k] * kXyzFromLinrgb[k][col];
                }
                result.scaledDiscountFromLinrgb[row][col] = vc.fl * vc.rgbD[row] * sum / 100.0;
            }
        }
        result.linrgbFromScaledDiscount = inverse(result.scaledDiscountFromLinrgb);
        return result;
    }();
    return matrices;
}

double sanitizeRadians(double angle) {
    return std::fmod(angle + kPi * 8.0, kPi * 2.0);
}

// CAM16 hue, in radians, of a linear RGB colour.
double hueOf(const Vec3 &linrgb) {
    const Vec3 scaled = multiply(solverMatrices().scaledDiscountFromLinrgb, linrgb);
    const double rA = adaptedResponse(scaled[0]);
    const double gA = adaptedResponse(scaled[1]);
    const double bA = adaptedResponse(scaled[2]);
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// Whether going anticlockwise from a, b comes before c.
bool areInCyclicOrder(double a, double b, double c) {
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

bool isBounded(double x) {
    return 0.0 <= x && x <= 100.0;
}

// The n-th (0..11) candidate corner of the polygon where the plane of luminance y cuts the RGB cube:
// each of the 12 cube edges is tried, two coordinates fixed at 0 or 100 and the third solved for.
std::optional<Vec3> nthVertex(double y, int n) {
    const double first = n % 4 <= 1 ? 0.0 : 100.0;
    const double second = n % 2 == 0 ? 0.0 : 100.0;
    const auto [kR, kG, kB] = kYFromLinrgb;
    Vec3 point{};
    double solved = 0.0;
    if (n < 4) {
        solved = (y - first * kG - second * kB) / kR;
        point = {solved, first, second};
    } else if (n < 8) {
        solved = (y - second * kR - first * kB) / kG;
        point = {second, solved, first};
    } else {
        solved = (y - first * kR - second * kG) / kB;
        point = {first, second, solved};
    }
    if (!isBounded(solved)) {
        return std::nullopt;
    }
    return point;
}

struct Segment {
    Vec3 left;
    Vec3 right;
};

// The edge of the boundary polygon whose hue range contains the target hue.
Segment bisectToSegment(double y, double targetHue) {
    Segment segment{};
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const std::optional<Vec3> mid = nthVertex(y, n);
        if (!mid) {
            continue;
        }
        const double midHue = hueOf(*mid);
        if (!initialized) {
            segment = {*mid, *mid};
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                segment.right = *mid;
                rightHue = midHue;
            } else {
                segment.left = *mid;
                leftHue = midHue;
            }
        }
    }
    return segment;
}

// Linear value of the plane where an 8-bit channel switches from `index` to `index + 1`.
double criticalPlane(int index) {
    return linearizedFraction((index + 0.5) / 255.0);
}

int criticalPlaneBelow(double encoded) {
    return static_cast<int>(std::floor(encoded - 0.5));
}
int criticalPlaneAbove(double encoded) {
    return static_cast<int>(std::ceil(encoded - 0.5));
}

Vec3 pointOnSegmentAt(const Vec3 &source, double coordinate, const Vec3 &target, std::size_t axis) {
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

// The colour on the gamut boundary at luminance y with the target hue.
Vec3 bisectToLimit(double y, double targetHue) {
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis]) {
            continue;
        }
        int leftPlane = 0;
        int rightPlane = 0;
        if (left[axis] < right[axis]) {
            leftPlane = criticalPlaneBelow(delinearizedExact(left[axis]));
            rightPlane = criticalPlaneAbove(delinearizedExact(right[axis]));
        } else {
            leftPlane = criticalPlaneAbove(delinearizedExact(left[axis]));
            rightPlane = criticalPlaneBelow(delinearizedExact(right[axis]));
        }
        // 8 halvings cover the 255 planes of one channel.
        for (int i = 0; i < 8 && std::abs(rightPlane - leftPlane) > 1; ++i) {
            const int midPlane = static_cast<int>(std::floor((leftPlane + rightPlane) / 2.0));
            const Vec3 mid = pointOnSegmentAt(left, criticalPlane(midPlane), right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightPlane = midPlane;
            } else {
                left = mid;
                leftHue = midHue;
                leftPlane = midPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2.0, (left[1] + right[1]) / 2.0, (left[2] + right[2]) / 2.0};
}

// The in-gamut colour with this hue, chroma and luminance, if there is one. Newton's method on J,
// with 2 * Y(J) / J standing in for the derivative of Y(J).
std::optional<Argb> findInGamut(double hueRadians, double chroma, double y) {
    const ViewingConditions &vc = defaultViewingConditions();
    const Matrix3 &linrgbFromScaled = solverMatrices().linrgbFromScaledDiscount;
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.backgroundYToWhiteY), 0.73);
    const double eccentricity = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eccentricity * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);

    double j = std::sqrt(y) * 11.0;
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double achromatic = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = achromatic / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                           (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                           (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
        const Vec3 scaled{inverseAdaptedResponse(adapted[0]), inverseAdaptedResponse(adapted[1]),
                          inverseAdaptedResponse(adapted[2])};
        const Vec3 linrgb = multiply(linrgbFromScaled, scaled);
        // Written as negated comparisons so that NaN from an absurd chroma also falls back to bisection.
        if (!(linrgb[0] >= 0.0) || !(linrgb[1] >= 0.0) || !(linrgb[2] >= 0.0)) {
            return std::nullopt;
        }
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (!(fnj > 0.0)) {
            return std::nullopt;
        }
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) {
                return std::nullopt;
            }
            return argbFromLinrgb(linrgb);
        }
        j -= (fnj - y) * j / (2.0 * fnj);
    }
    return std::nullopt;
}

} // namespace

Argb argbFromHct(const Hct &hct) {
    // Greys, and the ends of the tone range where no hue survives, need no search.
    if (!(hct.chroma >= 0.0001) || !(hct.tone >= 0.0001) || !(hct.tone <= 99.9999) ||
        !std::isfinite(hct.hue)) {
        return argbFromLstar(std::isfinite(hct.tone) ? std::clamp(hct.tone, 0.0, 100.0) : 0.0);
    }
    const double hueRadians = sanitizeDegrees(hct.hue) / 180.0 * kPi;
    const double y = yFromLstar(hct.tone);
    if (const std::optional<Argb> exact = findInGamut(hueRadians, hct.chroma, y)) {
        return *exact;
    }
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace tavrin::color
