#include "platform/wallpaper_colors.h"

namespace tavrin {

namespace {

// Linux desktops publish no wallpaper colour scheme, so the accent palette always applies.
class NoWallpaperColors final : public WallpaperColors {
public:
    std::optional<color::ColorScheme> lightScheme() const override { return std::nullopt; }
    std::optional<color::ColorScheme> darkScheme() const override { return std::nullopt; }
};

} // namespace

std::unique_ptr<WallpaperColors> makePlatformWallpaperColors() {
    return std::make_unique<NoWallpaperColors>();
}

} // namespace tavrin
