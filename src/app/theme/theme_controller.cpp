/*
 * Keeps a light and a dark theme built from the accent choice and the platform's wallpaper
 * colours, and exposes the shown theme, which fades to new colours over 200 ms. Mode changes,
 * accent changes and palette changes reported through systemAppearanceChanged all go through
 * rebuild. It rebuilds both themes, picks the target by mode, and either only notifies or starts
 * the animation. Each animation tick calls step, which blends every scheme role and derived colour
 * between m_from and m_target and emits colorsChanged.
 */
#include "app/theme/theme_controller.h"

#include "app/theme/accent.h"
#include "app/theme/theme_notifiers.h"
#include "platform/state/provider_scope.h"
#include "platform/wallpaper_colors.h"

#include <QJSEngine>
#include <array>
#include <cmath>

namespace tavrin {

namespace {

constexpr int themeAnimationMs = 200;

// Every colour field of AppTheme outside the scheme. step blends only these, so a colour field
// added to AppTheme but not listed here jumps straight to its target.
constexpr std::array<color::Argb AppTheme::*, 11> derivedColors{
    &AppTheme::background,
    &AppTheme::appBarBackground,
    &AppTheme::appBarForeground,
    &AppTheme::cardBorder,
    &AppTheme::inputFill,
    &AppTheme::inputEnabledBorder,
    &AppTheme::inputFocusedBorder,
    &AppTheme::inputErrorBorder,
    &AppTheme::divider,
    &AppTheme::navigationBarBackground,
    &AppTheme::navigationIndicator,
};

color::Argb lerpArgb(color::Argb from, color::Argb to, double t) {
    color::Argb result = 0;
    // Each of the four 8-bit channels, alpha included, is blended separately: from 0x00 to 0xFF at
    // t = 0.5 gives 127.5, rounded to 128.
    for (int shift = 0; shift <= 24; shift += 8) {
        const double a = (from >> shift) & 0xFFu;
        const double b = (to >> shift) & 0xFFu;
        result |= static_cast<color::Argb>(std::lround(a + (b - a) * t)) << shift;
    }
    return result;
}

AppTheme themeFor(const AccentIndexNotifier &accent, const WallpaperColors &wallpaper, bool dark) {
    // The wallpaper colours apply only for the index -1 and only when the platform has them.
    if (accent.index() == -1) {
        if (const auto scheme = dark ? wallpaper.darkScheme() : wallpaper.lightScheme()) {
            return buildAppTheme(color::harmonizeErrorColors(*scheme));
        }
    }
    // For index -1 without wallpaper colours, accentSeedFor falls back to the first palette
    // colour.
    return buildAppTheme(color::schemeFromSeed(accentSeedFor(accent.index()), dark));
}

} // namespace

ThemeController::ThemeController(ThemeModeNotifier &themeMode, AccentIndexNotifier &accent,
                                 const WallpaperColors &wallpaper, SystemDarkQuery systemDark,
                                 QObject *parent)
    : QObject(parent)
    , m_themeMode(themeMode)
    , m_accent(accent)
    , m_wallpaper(wallpaper)
    , m_systemDark(std::move(systemDark)) {
    m_animation.setDuration(themeAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { step(value.toDouble()); });

    connect(&m_themeMode, &ThemeModeNotifier::modeChanged, this, &ThemeController::rebuild);
    connect(&m_accent, &AccentIndexNotifier::indexChanged, this, &ThemeController::rebuild);

    m_light = themeFor(m_accent, m_wallpaper, false);
    m_darkTheme = themeFor(m_accent, m_wallpaper, true);
    const ThemeModeNotifier::Mode mode = m_themeMode.mode();
    // The system query is called only in System mode.
    m_dark = mode == ThemeModeNotifier::Dark || (mode == ThemeModeNotifier::System && m_systemDark());
    m_wallpaperInUse =
        m_accent.index() == -1 && (m_dark ? m_wallpaper.darkScheme() : m_wallpaper.lightScheme());
    // No animation at start: the shown, from and target themes are the same.
    m_target = m_dark ? m_darkTheme : m_light;
    m_shown = m_target;
    m_from = m_target;
}

ThemeController *ThemeController::create(QQmlEngine *, QJSEngine *) {
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<ThemeController>() : nullptr;
    Q_ASSERT_X(instance, "Theme", "the application scope provides the theme before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void ThemeController::systemAppearanceChanged() {
    rebuild();
}

void ThemeController::rebuild() {
    m_light = themeFor(m_accent, m_wallpaper, false);
    m_darkTheme = themeFor(m_accent, m_wallpaper, true);
    const ThemeModeNotifier::Mode mode = m_themeMode.mode();
    m_dark = mode == ThemeModeNotifier::Dark || (mode == ThemeModeNotifier::System && m_systemDark());
    m_wallpaperInUse =
        m_accent.index() == -1 && (m_dark ? m_wallpaper.darkScheme() : m_wallpaper.lightScheme());
    const AppTheme &target = m_dark ? m_darkTheme : m_light;
    // The check compares against the current target, not the shown colours. An animation already
    // heading for this scheme keeps running, and identical schemes notify the views without a
    // fade.
    if (target.scheme == m_target.scheme) {
        emit colorsChanged(); // the dark flag may have changed alone
        return;
    }
    animateTo(target);
}

void ThemeController::animateTo(const AppTheme &target) {
    m_animation.stop();
    // Starting from the colours on screen, even mid-fade, avoids a jump when a new change
    // interrupts an animation.
    m_from = m_shown;
    m_target = target;
    m_animation.start();
}

void ThemeController::step(double t) {
    // Starting from a copy of the target gives every non-colour field, such as text styles and
    // radii, its target value at once.
    AppTheme shown = m_target;
    for (const color::ColorRole &role : color::colorRoles) {
        shown.scheme.*role.member = lerpArgb(m_from.scheme.*role.member, m_target.scheme.*role.member, t);
    }
    for (const auto member : derivedColors) {
        shown.*member = lerpArgb(m_from.*member, m_target.*member, t);
    }
    m_shown = shown;
    emit colorsChanged();
}

QFont ThemeController::fontFor(const TextStyleSpec &spec) {
    QFont font;
    font.setPixelSize(spec.size);
    // Qt 6 font weights use the same 100 to 900 scale as the spec, so the cast maps 600 to
    // DemiBold.
    font.setWeight(static_cast<QFont::Weight>(spec.weight));
    return font;
}

} // namespace tavrin
