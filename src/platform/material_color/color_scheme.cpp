/*
 * Builds a light or dark scheme from one seed colour. The seed's HCT hue and chroma set six tonal
 * palettes, and every role is then a fixed tone read from one of them. Tone tables chosen by the
 * dark flag, together with lists of member pointers, let assignAccent fill the three accent groups
 * in the same way. The error, surface and outline roles are set one by one. harmonizeErrorColors
 * is a separate pass over a finished scheme that changes only the four error roles.
 */
#include "platform/material_color/color_scheme.h"

#include "platform/material_color/blend.h"
#include "platform/material_color/hct.h"
#include "platform/material_color/tonal_palette.h"

#include <algorithm>

namespace tavrin::color {

namespace {

// Each palette is built from a hue and a chroma, and every role is later read from one of them by
// tone.
struct CorePalettes {
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;
};

// Tonal spot: the seed's hue throughout, with the primary at least moderately colourful so that a
// greyish seed still yields a recognisable accent, and the tertiary turned a sixth of the circle.
CorePalettes corePalettes(Argb seed) {
    const Hct hct = hctFromArgb(seed);
    // A seed of chroma 20 gets a primary of chroma 48, while one of chroma 70 keeps 70. A seed hue
    // of 330 gives a tertiary hue of 30. The error palette does not depend on the seed.
    return {
        .primary = {hct.hue, std::max(48.0, hct.chroma)},
        .secondary = {hct.hue, 16.0},
        .tertiary = {sanitizeDegrees(hct.hue + 60.0), 24.0},
        .neutral = {hct.hue, 4.0},
        .neutralVariant = {hct.hue, 8.0},
        .error = {25.0, 84.0},
    };
}

using Role = Argb ColorScheme::*;

// The eight roles of one accent colour.
struct AccentRoles {
    // The constants below fill these fields by position, and all the fields have the same type, so
    // reordering them would swap roles without any compile error.
    Role accent;
    Role onAccent;
    Role container;
    Role onContainer;
    Role fixed;
    Role fixedDim;
    Role onFixed;
    Role onFixedVariant;
};

constexpr AccentRoles kPrimaryRoles{
    &ColorScheme::primary,          &ColorScheme::onPrimary,
    &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer,
    &ColorScheme::primaryFixed,     &ColorScheme::primaryFixedDim,
    &ColorScheme::onPrimaryFixed,   &ColorScheme::onPrimaryFixedVariant,
};
constexpr AccentRoles kSecondaryRoles{
    &ColorScheme::secondary,          &ColorScheme::onSecondary,
    &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer,
    &ColorScheme::secondaryFixed,     &ColorScheme::secondaryFixedDim,
    &ColorScheme::onSecondaryFixed,   &ColorScheme::onSecondaryFixedVariant,
};
constexpr AccentRoles kTertiaryRoles{
    &ColorScheme::tertiary,          &ColorScheme::onTertiary,
    &ColorScheme::tertiaryContainer, &ColorScheme::onTertiaryContainer,
    &ColorScheme::tertiaryFixed,     &ColorScheme::tertiaryFixedDim,
    &ColorScheme::onTertiaryFixed,   &ColorScheme::onTertiaryFixedVariant,
};

struct AccentTones {
    double accent;
    double onAccent;
    double container;
    double onContainer;
};

// Light schemes use dark accents with light text on them and light containers; dark schemes are
// the reverse. The error roles reuse these same tones.
constexpr AccentTones kLightAccentTones{40.0, 100.0, 90.0, 10.0};
constexpr AccentTones kDarkAccentTones{80.0, 20.0, 30.0, 90.0};

// Fixed roles look the same in light and dark schemes, so they can be swapped without a jump.
constexpr double kFixedTone = 90.0;
constexpr double kFixedDimTone = 80.0;
constexpr double kOnFixedTone = 10.0;
constexpr double kOnFixedVariantTone = 30.0;

// Writes all eight roles of one accent through the member pointers. The four fixed roles take the
// shared tones in either mode.
void assignAccent(ColorScheme &scheme, const AccentRoles &roles, const TonalPalette &palette,
                  const AccentTones &tones) {
    scheme.*roles.accent = palette.tone(tones.accent);
    scheme.*roles.onAccent = palette.tone(tones.onAccent);
    scheme.*roles.container = palette.tone(tones.container);
    scheme.*roles.onContainer = palette.tone(tones.onContainer);
    scheme.*roles.fixed = palette.tone(kFixedTone);
    scheme.*roles.fixedDim = palette.tone(kFixedDimTone);
    scheme.*roles.onFixed = palette.tone(kOnFixedTone);
    scheme.*roles.onFixedVariant = palette.tone(kOnFixedVariantTone);
}

// Both tables below use designated initialisers, and those must follow this declaration order.
struct SurfaceTones {
    double surface;
    double onSurface;
    double dim;
    double bright;
    double containerLowest;
    double containerLow;
    double container;
    double containerHigh;
    double containerHighest;
    double inverseSurface;
    double onInverseSurface;
    // From the neutral-variant palette.
    double variant;
    double onVariant;
    double outline;
    double outlineVariant;
    // From the primary palette.
    double inversePrimary;
};

// In the light table, surface and bright share tone 98; in the dark table, surface and dim share
// tone 6.
constexpr SurfaceTones kLightSurfaceTones{
    .surface = 98.0,
    .onSurface = 10.0,
    .dim = 87.0,
    .bright = 98.0,
    .containerLowest = 100.0,
    .containerLow = 96.0,
    .container = 94.0,
    .containerHigh = 92.0,
    .containerHighest = 90.0,
    .inverseSurface = 20.0,
    .onInverseSurface = 95.0,
    .variant = 90.0,
    .onVariant = 30.0,
    .outline = 50.0,
    .outlineVariant = 80.0,
    .inversePrimary = 80.0,
};

constexpr SurfaceTones kDarkSurfaceTones{
    .surface = 6.0,
    .onSurface = 90.0,
    .dim = 6.0,
    .bright = 24.0,
    .containerLowest = 4.0,
    .containerLow = 10.0,
    .container = 12.0,
    .containerHigh = 17.0,
    .containerHighest = 22.0,
    .inverseSurface = 90.0,
    .onInverseSurface = 20.0,
    .variant = 30.0,
    .onVariant = 80.0,
    .outline = 60.0,
    .outlineVariant = 30.0,
    .inversePrimary = 40.0,
};

// Only these four roles are harmonised. Primary is not among them, so the key colour never moves.
constexpr std::array<Role, 4> kErrorRoles{&ColorScheme::error, &ColorScheme::onError,
                                          &ColorScheme::errorContainer, &ColorScheme::onErrorContainer};

} // namespace

ColorScheme schemeFromSeed(Argb seed, bool dark) {
    const CorePalettes palettes = corePalettes(seed);
    // The tone tables are chosen once, so every assignment below reads the same mode.
    const AccentTones &accent = dark ? kDarkAccentTones : kLightAccentTones;
    const SurfaceTones &tones = dark ? kDarkSurfaceTones : kLightSurfaceTones;

    ColorScheme scheme;
    scheme.dark = dark;
    assignAccent(scheme, kPrimaryRoles, palettes.primary, accent);
    assignAccent(scheme, kSecondaryRoles, palettes.secondary, accent);
    assignAccent(scheme, kTertiaryRoles, palettes.tertiary, accent);

    // The error palette has no fixed roles, so only its four accent-style tones are used.
    scheme.error = palettes.error.tone(accent.accent);
    scheme.onError = palettes.error.tone(accent.onAccent);
    scheme.errorContainer = palettes.error.tone(accent.container);
    scheme.onErrorContainer = palettes.error.tone(accent.onContainer);

    const TonalPalette &neutral = palettes.neutral;
    scheme.surface = neutral.tone(tones.surface);
    scheme.onSurface = neutral.tone(tones.onSurface);
    scheme.surfaceDim = neutral.tone(tones.dim);
    scheme.surfaceBright = neutral.tone(tones.bright);
    scheme.surfaceContainerLowest = neutral.tone(tones.containerLowest);
    scheme.surfaceContainerLow = neutral.tone(tones.containerLow);
    scheme.surfaceContainer = neutral.tone(tones.container);
    scheme.surfaceContainerHigh = neutral.tone(tones.containerHigh);
    scheme.surfaceContainerHighest = neutral.tone(tones.containerHighest);
    scheme.inverseSurface = neutral.tone(tones.inverseSurface);
    scheme.onInverseSurface = neutral.tone(tones.onInverseSurface);
    scheme.shadow = neutral.tone(0.0);
    scheme.scrim = neutral.tone(0.0);

    const TonalPalette &variant = palettes.neutralVariant;
    scheme.surfaceVariant = variant.tone(tones.variant);
    scheme.onSurfaceVariant = variant.tone(tones.onVariant);
    scheme.outline = variant.tone(tones.outline);
    scheme.outlineVariant = variant.tone(tones.outlineVariant);

    scheme.inversePrimary = palettes.primary.tone(tones.inversePrimary);
    // This copies the primary that assignAccent has already set, so it must stay after that call.
    scheme.surfaceTint = scheme.primary;
    return scheme;
}

ColorScheme harmonizeErrorColors(const ColorScheme &scheme) {
    ColorScheme result = scheme;
    for (const Role role : kErrorRoles) {
        // The key is read from the input, not from the result, and every other role stays as
        // copied. If the error hue is near 25 and the primary hue is 265, the gap is 120 and half
        // of it is 60, which is capped to 15. The shorter way is downwards, so the hue lands near
        // 10, and chroma and tone stay the same.
        result.*role = harmonize(scheme.*role, scheme.primary);
    }
    return result;
}

} // namespace tavrin::color
