/*
 * Holds one complete colour scheme as a plain struct of 0xAARRGGBB values plus a mode flag. A
 * constexpr table names every role, so code can walk the roles by name through member pointers.
 * schemeFromSeed assigns each of the 47 roles, and harmonizeErrorColors rewrites the error ones.
 */
#pragma once

// A Material 3 colour scheme: every colour role, as 0xAARRGGBB values.

#include <array>
#include <cstdint>
#include <string_view>

namespace tavrin::color {

using Argb = std::uint32_t;

// This is a plain aggregate that copies by value. harmonizeErrorColors relies on that, because it
// starts from a copy of its input.
struct ColorScheme {
    // schemeFromSeed sets this from its argument. It takes part in equality, so a light scheme and
    // a dark scheme with equal colours still differ.
    bool dark = false;

    // Every role defaults to 0, fully transparent black, until a generator assigns it.
    Argb primary = 0;
    Argb onPrimary = 0;
    Argb primaryContainer = 0;
    Argb onPrimaryContainer = 0;
    Argb primaryFixed = 0;
    Argb primaryFixedDim = 0;
    Argb onPrimaryFixed = 0;
    Argb onPrimaryFixedVariant = 0;
    Argb secondary = 0;
    Argb onSecondary = 0;
    Argb secondaryContainer = 0;
    Argb onSecondaryContainer = 0;
    Argb secondaryFixed = 0;
    Argb secondaryFixedDim = 0;
    Argb onSecondaryFixed = 0;
    Argb onSecondaryFixedVariant = 0;
    Argb tertiary = 0;
    Argb onTertiary = 0;
    Argb tertiaryContainer = 0;
    Argb onTertiaryContainer = 0;
    Argb tertiaryFixed = 0;
    Argb tertiaryFixedDim = 0;
    Argb onTertiaryFixed = 0;
    Argb onTertiaryFixedVariant = 0;
    // These come from an error palette that does not depend on the seed, unless they are
    // harmonised afterwards.
    Argb error = 0;
    Argb onError = 0;
    Argb errorContainer = 0;
    Argb onErrorContainer = 0;
    Argb surface = 0;
    Argb onSurface = 0;
    Argb surfaceDim = 0;
    Argb surfaceBright = 0;
    Argb surfaceContainerLowest = 0;
    Argb surfaceContainerLow = 0;
    Argb surfaceContainer = 0;
    Argb surfaceContainerHigh = 0;
    Argb surfaceContainerHighest = 0;
    Argb surfaceVariant = 0;
    Argb onSurfaceVariant = 0;
    Argb outline = 0;
    Argb outlineVariant = 0;
    // schemeFromSeed gives shadow and scrim the same colour, tone 0 of the neutral palette.
    Argb shadow = 0;
    Argb scrim = 0;
    Argb inverseSurface = 0;
    Argb onInverseSurface = 0;
    // This takes the primary tone of the other mode: 80 in a light scheme and 40 in a dark one.
    Argb inversePrimary = 0;
    // In schemes from schemeFromSeed, this always equals primary.
    Argb surfaceTint = 0;

    // Compares dark and all 47 roles, member by member.
    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

// One entry of colorRoles pairs a role's name with its member. The array size of 47 matches the
// role count. A role added to the struct needs its own entry and a larger size here, both by hand,
// because a short initialiser list still compiles.
struct ColorRole {
    std::string_view name;
    // Applied as scheme.*member, this reads or writes the role in any scheme.
    Argb ColorScheme::*member;
};

// Every role with its name, in declaration order; lets views and tests walk the scheme.
inline constexpr std::array<ColorRole, 47> colorRoles{{
    {"primary", &ColorScheme::primary},
    {"onPrimary", &ColorScheme::onPrimary},
    {"primaryContainer", &ColorScheme::primaryContainer},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
    {"primaryFixed", &ColorScheme::primaryFixed},
    {"primaryFixedDim", &ColorScheme::primaryFixedDim},
    {"onPrimaryFixed", &ColorScheme::onPrimaryFixed},
    {"onPrimaryFixedVariant", &ColorScheme::onPrimaryFixedVariant},
    {"secondary", &ColorScheme::secondary},
    {"onSecondary", &ColorScheme::onSecondary},
    {"secondaryContainer", &ColorScheme::secondaryContainer},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
    {"secondaryFixed", &ColorScheme::secondaryFixed},
    {"secondaryFixedDim", &ColorScheme::secondaryFixedDim},
    {"onSecondaryFixed", &ColorScheme::onSecondaryFixed},
    {"onSecondaryFixedVariant", &ColorScheme::onSecondaryFixedVariant},
    {"tertiary", &ColorScheme::tertiary},
    {"onTertiary", &ColorScheme::onTertiary},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
    {"tertiaryFixed", &ColorScheme::tertiaryFixed},
    {"tertiaryFixedDim", &ColorScheme::tertiaryFixedDim},
    {"onTertiaryFixed", &ColorScheme::onTertiaryFixed},
    {"onTertiaryFixedVariant", &ColorScheme::onTertiaryFixedVariant},
    {"error", &ColorScheme::error},
    {"onError", &ColorScheme::onError},
    {"errorContainer", &ColorScheme::errorContainer},
    {"onErrorContainer", &ColorScheme::onErrorContainer},
    {"surface", &ColorScheme::surface},
    {"onSurface", &ColorScheme::onSurface},
    {"surfaceDim", &ColorScheme::surfaceDim},
    {"surfaceBright", &ColorScheme::surfaceBright},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest},
    {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
    {"surfaceContainer", &ColorScheme::surfaceContainer},
    {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest},
    {"surfaceVariant", &ColorScheme::surfaceVariant},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
    {"outline", &ColorScheme::outline},
    {"outlineVariant", &ColorScheme::outlineVariant},
    {"shadow", &ColorScheme::shadow},
    {"scrim", &ColorScheme::scrim},
    {"inverseSurface", &ColorScheme::inverseSurface},
    {"onInverseSurface", &ColorScheme::onInverseSurface},
    {"inversePrimary", &ColorScheme::inversePrimary},
    {"surfaceTint", &ColorScheme::surfaceTint},
}};

// The scheme the toolkit generates from a seed colour: tonal-spot palettes over HCT
// (primary keeps the seed's hue with chroma at least 48, so the seed #6750A4 reproduces the
// published baseline scheme).
ColorScheme schemeFromSeed(Argb seed, bool dark);

// The wallpaper-colour service's harmonisation: each of the four error roles turned towards
// the hue of the scheme's primary colour by half the hue difference, at most 15 degrees.
ColorScheme harmonizeErrorColors(const ColorScheme &scheme);

} // namespace tavrin::color
