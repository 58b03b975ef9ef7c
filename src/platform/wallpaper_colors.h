#pragma once

// The system's wallpaper (accent) colours as a light and a dark colour scheme. Either may be
// missing; on Linux the platform offers none.

#include "platform/material_color/color_scheme.h"

#include <memory>
#include <optional>

namespace tavrin {

class WallpaperColors {
public:
    virtual ~WallpaperColors() = default;
    virtual std::optional<color::ColorScheme> lightScheme() const = 0;
    virtual std::optional<color::ColorScheme> darkScheme() const = 0;
};

// The implementation for the platform the application runs on.
std::unique_ptr<WallpaperColors> makePlatformWallpaperColors();

} // namespace tavrin
