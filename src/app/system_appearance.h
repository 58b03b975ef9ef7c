#pragma once

// Whether the desktop asks for dark colours. Qt 6.4 has no colour-scheme hint, so the window
// colour of the platform palette decides.

namespace tavrin {

class ThemeController;

bool systemPrefersDark();

// Re-themes when the platform palette changes (the user switched the desktop's appearance).
void watchSystemAppearance(ThemeController *theme);

} // namespace tavrin
