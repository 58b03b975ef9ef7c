/*
 * Turns a colour scheme into an AppTheme by assigning scheme roles to the shared colour fields;
 * every size, radius, elevation and text style keeps its default from the struct.
 */
#include "app/theme/app_theme.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

color::Argb withOpacity(color::Argb argb, double opacity) {
    // Opacity is clamped to 0..1 and rounded: 0.5 gives 128 (0x80), which replaces the top byte
    // while the colour bits stay.
    const auto alpha = static_cast<color::Argb>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
    return (alpha << 24) | (argb & 0x00FFFFFFu);
}

AppTheme buildAppTheme(const color::ColorScheme &scheme) {
    AppTheme theme;
    theme.scheme = scheme;
    theme.background = scheme.surface;

    theme.appBarBackground = scheme.surface;
    theme.appBarForeground = scheme.onSurface;

    theme.cardBorder = scheme.outlineVariant;

    theme.inputFill = withOpacity(scheme.surfaceContainerHighest, 0.5);
    theme.inputEnabledBorder = scheme.outlineVariant;
    theme.inputFocusedBorder = scheme.primary;
    theme.inputErrorBorder = scheme.error;

    theme.divider = scheme.outlineVariant;

    theme.navigationBarBackground = scheme.surfaceContainer;
    theme.navigationIndicator = scheme.secondaryContainer;
    return theme;
}

} // namespace tavrin
