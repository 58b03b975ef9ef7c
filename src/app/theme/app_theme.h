#pragma once

// The application theme built from a colour scheme: the scheme itself plus the styles the
// views share (text weights, app bars, cards, inputs, dividers, navigation, chips, sheets).

#include "platform/material_color/color_scheme.h"

namespace tavrin {

struct TextStyleSpec {
    int size = 14;    // logical pixels
    int weight = 400; // CSS-style weight
};

struct AppTheme {
    color::ColorScheme scheme;
    color::Argb background = 0; // the page background

    // Text: the default type scale, with the weights the application sets.
    TextStyleSpec headlineLarge{32, 700};
    TextStyleSpec headlineMedium{28, 600};
    TextStyleSpec headlineSmall{24, 400};
    TextStyleSpec titleLarge{22, 600};
    TextStyleSpec titleMedium{16, 500};
    TextStyleSpec titleSmall{14, 500};
    TextStyleSpec bodyLarge{16, 400};
    TextStyleSpec bodyMedium{14, 400};
    TextStyleSpec bodySmall{12, 400};
    TextStyleSpec labelLarge{14, 500};
    TextStyleSpec labelMedium{12, 500};
    TextStyleSpec labelSmall{11, 500};

    // App bars.
    color::Argb appBarBackground = 0;
    color::Argb appBarForeground = 0;
    int appBarElevation = 0;
    int appBarScrolledElevation = 3;
    bool appBarCenterTitle = false;
    TextStyleSpec appBarTitle{22, 600};

    // Cards.
    int cardElevation = 0;
    int cardRadius = 16;
    int cardBorderWidth = 1;
    color::Argb cardBorder = 0;

    // Text inputs.
    color::Argb inputFill = 0; // with its 50 % opacity
    int inputPaddingHorizontal = 16;
    int inputPaddingVertical = 14;
    int inputRadius = 12;
    color::Argb inputEnabledBorder = 0;
    int inputEnabledBorderWidth = 1;
    color::Argb inputFocusedBorder = 0;
    int inputFocusedBorderWidth = 2;
    color::Argb inputErrorBorder = 0;
    int inputErrorBorderWidth = 1;

    // Dividers.
    color::Argb divider = 0;
    int dividerThickness = 1;

    // Bottom navigation bar.
    color::Argb navigationBarBackground = 0;
    int navigationBarElevation = 3;
    color::Argb navigationIndicator = 0;

    // Floating action buttons, chips, bottom sheets, dialogs.
    int fabElevation = 2;
    int fabRadius = 16;
    int chipRadius = 8;
    bool sheetShowsDragHandle = true;
    int dialogRadius = 28;
};

AppTheme buildAppTheme(const color::ColorScheme &scheme);

// A colour with its alpha replaced (0..1).
color::Argb withOpacity(color::Argb argb, double opacity);

} // namespace tavrin
