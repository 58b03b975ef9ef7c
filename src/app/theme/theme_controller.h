/*
 * Exposes one theme object to QML. Its colour getters read the shown theme, m_shown, while fonts
 * and metrics read the target theme, m_target, so colours can pass through in-between states while
 * type and sizes switch at once. The colour properties, dark and wallpaperInUse all share the
 * single colorsChanged signal, so one emission makes every colour binding re-read. The two
 * notifiers and the wallpaper colours are held by reference and must outlive the controller. The
 * private rebuild, animateTo and step have the five AppTheme fields and the animation member to
 * work with.
 */
#pragma once

// The Theme singleton of the views: every colour role of the current scheme, the shared styles,
// and whether the dark theme is in effect. It follows the theme mode, the accent and the
// system's appearance, and animates a change of colours over 200 ms.

#include "app/theme/app_theme.h"
#include "app/theme/theme_notifiers.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <functional>

// Forward declarations are enough here because create only takes pointers to these engines.
class QQmlEngine;
class QJSEngine;

namespace tavrin {

// Only held by const reference, so the full type is not needed in this header.
class WallpaperColors;

// A new colour role needs a Q_PROPERTY line here and a getter below. Colour properties use NOTIFY
// colorsChanged, while fonts and metrics are CONSTANT, so a QML binding reads each of those only
// once.
class ThemeController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY colorsChanged)
    Q_PROPERTY(bool wallpaperInUse READ wallpaperInUse NOTIFY colorsChanged)
    Q_PROPERTY(ThemeModeNotifier *themeMode READ themeMode CONSTANT)
    Q_PROPERTY(AccentIndexNotifier *accent READ accent CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryFixed READ primaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryFixedDim READ primaryFixedDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryFixed READ onPrimaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryFixedVariant READ onPrimaryFixedVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryFixed READ secondaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryFixedDim READ secondaryFixedDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryFixed READ onSecondaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryFixedVariant READ onSecondaryFixedVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryFixed READ tertiaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryFixedDim READ tertiaryFixedDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryFixed READ onTertiaryFixed NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryFixedVariant READ onTertiaryFixedVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputEnabledBorder READ inputEnabledBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputFocusedBorder READ inputFocusedBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputErrorBorder READ inputErrorBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)
    Q_PROPERTY(QColor navigationBarBackground READ navigationBarBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor navigationIndicator READ navigationIndicator NOTIFY colorsChanged)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)
    Q_PROPERTY(QFont appBarTitle READ appBarTitle CONSTANT)
    Q_PROPERTY(int appBarElevation READ appBarElevation CONSTANT)
    Q_PROPERTY(int appBarScrolledElevation READ appBarScrolledElevation CONSTANT)
    Q_PROPERTY(int cardElevation READ cardElevation CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int cardBorderWidth READ cardBorderWidth CONSTANT)
    Q_PROPERTY(int inputPaddingHorizontal READ inputPaddingHorizontal CONSTANT)
    Q_PROPERTY(int inputPaddingVertical READ inputPaddingVertical CONSTANT)
    Q_PROPERTY(int inputRadius READ inputRadius CONSTANT)
    Q_PROPERTY(int inputEnabledBorderWidth READ inputEnabledBorderWidth CONSTANT)
    Q_PROPERTY(int inputFocusedBorderWidth READ inputFocusedBorderWidth CONSTANT)
    Q_PROPERTY(int inputErrorBorderWidth READ inputErrorBorderWidth CONSTANT)
    Q_PROPERTY(int dividerThickness READ dividerThickness CONSTANT)
    Q_PROPERTY(int navigationBarElevation READ navigationBarElevation CONSTANT)
    Q_PROPERTY(int fabElevation READ fabElevation CONSTANT)
    Q_PROPERTY(int fabRadius READ fabRadius CONSTANT)
    Q_PROPERTY(int chipRadius READ chipRadius CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)

public:
    // Whether the system asks for dark colours (used in the follow-the-system mode).
    using SystemDarkQuery = std::function<bool()>;

    // Keeps the three objects as references exactly as given, so themeMode, accent and wallpaper
    // must live longer than the controller; systemDark is taken by value and kept in m_systemDark.
    ThemeController(ThemeModeNotifier &themeMode, AccentIndexNotifier &accent,
                    const WallpaperColors &wallpaper, SystemDarkQuery systemDark, QObject *parent = nullptr);

    // Because of QML_SINGLETON, this static create(QQmlEngine *, QJSEngine *) is the factory the
    // QML engine calls to get the Theme instance.
    static ThemeController *create(QQmlEngine *, QJSEngine *);

    // Both flags return what is currently held in the fields, and colorsChanged is the notify
    // signal for both of them.
    bool dark() const noexcept { return m_dark; }
    bool wallpaperInUse() const noexcept { return m_wallpaperInUse; }
    // These const getters can hand out non-const pointers because the members are references
    // rather than owned objects; QML writes mode and index through these pointers.
    ThemeModeNotifier *themeMode() const noexcept { return &m_themeMode; }
    AccentIndexNotifier *accent() const noexcept { return &m_accent; }

    // The light and dark themes the current choices give.
    const AppTheme &lightTheme() const noexcept { return m_light; }
    // Named m_darkTheme because m_dark is already the boolean flag; both themes can be read
    // whichever one is in effect.
    const AppTheme &darkTheme() const noexcept { return m_darkTheme; }
    // The theme the colours are moving to (equal to the shown one once the animation ends).
    const AppTheme &targetTheme() const noexcept { return m_target; }
    // The colours shown right now.
    const color::ColorScheme &shownScheme() const noexcept { return m_shown.scheme; }

    // Re-reads the system appearance (the platform palette changed).
    void systemAppearanceChanged();

    // Every scheme getter from here through surfaceTint passes a pointer to a ColorScheme member,
    // and roleColor reads that role from m_shown.scheme. During a change of colours they therefore
    // return what is shown, not the values of targetTheme.
    QColor primary() const { return roleColor(&color::ColorScheme::primary); }
    QColor onPrimary() const { return roleColor(&color::ColorScheme::onPrimary); }
    QColor primaryContainer() const { return roleColor(&color::ColorScheme::primaryContainer); }
    QColor onPrimaryContainer() const { return roleColor(&color::ColorScheme::onPrimaryContainer); }
    QColor primaryFixed() const { return roleColor(&color::ColorScheme::primaryFixed); }
    QColor primaryFixedDim() const { return roleColor(&color::ColorScheme::primaryFixedDim); }
    QColor onPrimaryFixed() const { return roleColor(&color::ColorScheme::onPrimaryFixed); }
    QColor onPrimaryFixedVariant() const { return roleColor(&color::ColorScheme::onPrimaryFixedVariant); }
    QColor secondary() const { return roleColor(&color::ColorScheme::secondary); }
    QColor onSecondary() const { return roleColor(&color::ColorScheme::onSecondary); }
    QColor secondaryContainer() const { return roleColor(&color::ColorScheme::secondaryContainer); }
    QColor onSecondaryContainer() const { return roleColor(&color::ColorScheme::onSecondaryContainer); }
    QColor secondaryFixed() const { return roleColor(&color::ColorScheme::secondaryFixed); }
    QColor secondaryFixedDim() const { return roleColor(&color::ColorScheme::secondaryFixedDim); }
    QColor onSecondaryFixed() const { return roleColor(&color::ColorScheme::onSecondaryFixed); }
    QColor onSecondaryFixedVariant() const { return roleColor(&color::ColorScheme::onSecondaryFixedVariant); }
    QColor tertiary() const { return roleColor(&color::ColorScheme::tertiary); }
    QColor onTertiary() const { return roleColor(&color::ColorScheme::onTertiary); }
    QColor tertiaryContainer() const { return roleColor(&color::ColorScheme::tertiaryContainer); }
    QColor onTertiaryContainer() const { return roleColor(&color::ColorScheme::onTertiaryContainer); }
    QColor tertiaryFixed() const { return roleColor(&color::ColorScheme::tertiaryFixed); }
    QColor tertiaryFixedDim() const { return roleColor(&color::ColorScheme::tertiaryFixedDim); }
    QColor onTertiaryFixed() const { return roleColor(&color::ColorScheme::onTertiaryFixed); }
    QColor onTertiaryFixedVariant() const { return roleColor(&color::ColorScheme::onTertiaryFixedVariant); }
    QColor error() const { return roleColor(&color::ColorScheme::error); }
    QColor onError() const { return roleColor(&color::ColorScheme::onError); }
    QColor errorContainer() const { return roleColor(&color::ColorScheme::errorContainer); }
    QColor onErrorContainer() const { return roleColor(&color::ColorScheme::onErrorContainer); }
    QColor surface() const { return roleColor(&color::ColorScheme::surface); }
    QColor onSurface() const { return roleColor(&color::ColorScheme::onSurface); }
    QColor surfaceDim() const { return roleColor(&color::ColorScheme::surfaceDim); }
    QColor surfaceBright() const { return roleColor(&color::ColorScheme::surfaceBright); }
    QColor surfaceContainerLowest() const { return roleColor(&color::ColorScheme::surfaceContainerLowest); }
    QColor surfaceContainerLow() const { return roleColor(&color::ColorScheme::surfaceContainerLow); }
    QColor surfaceContainer() const { return roleColor(&color::ColorScheme::surfaceContainer); }
    QColor surfaceContainerHigh() const { return roleColor(&color::ColorScheme::surfaceContainerHigh); }
    QColor surfaceContainerHighest() const { return roleColor(&color::ColorScheme::surfaceContainerHighest); }
    QColor surfaceVariant() const { return roleColor(&color::ColorScheme::surfaceVariant); }
    QColor onSurfaceVariant() const { return roleColor(&color::ColorScheme::onSurfaceVariant); }
    QColor outline() const { return roleColor(&color::ColorScheme::outline); }
    QColor outlineVariant() const { return roleColor(&color::ColorScheme::outlineVariant); }
    QColor shadow() const { return roleColor(&color::ColorScheme::shadow); }
    QColor scrim() const { return roleColor(&color::ColorScheme::scrim); }
    QColor inverseSurface() const { return roleColor(&color::ColorScheme::inverseSurface); }
    QColor onInverseSurface() const { return roleColor(&color::ColorScheme::onInverseSurface); }
    QColor inversePrimary() const { return roleColor(&color::ColorScheme::inversePrimary); }
    QColor surfaceTint() const { return roleColor(&color::ColorScheme::surfaceTint); }
    // These roles are held on AppTheme itself rather than in its scheme, so they go through
    // themeColor, which also reads m_shown.
    QColor background() const { return themeColor(&AppTheme::background); }
    QColor appBarBackground() const { return themeColor(&AppTheme::appBarBackground); }
    QColor appBarForeground() const { return themeColor(&AppTheme::appBarForeground); }
    QColor cardBorder() const { return themeColor(&AppTheme::cardBorder); }
    QColor inputFill() const { return themeColor(&AppTheme::inputFill); }
    QColor inputEnabledBorder() const { return themeColor(&AppTheme::inputEnabledBorder); }
    QColor inputFocusedBorder() const { return themeColor(&AppTheme::inputFocusedBorder); }
    QColor inputErrorBorder() const { return themeColor(&AppTheme::inputErrorBorder); }
    QColor divider() const { return themeColor(&AppTheme::divider); }
    QColor navigationBarBackground() const { return themeColor(&AppTheme::navigationBarBackground); }
    QColor navigationIndicator() const { return themeColor(&AppTheme::navigationIndicator); }
    // Fonts come from m_target, not m_shown, so text styles take a new theme's values without any
    // in-between step. The properties are CONSTANT, so a binding reads each font once.
    QFont headlineLarge() const { return fontFor(m_target.headlineLarge); }
    QFont headlineMedium() const { return fontFor(m_target.headlineMedium); }
    QFont headlineSmall() const { return fontFor(m_target.headlineSmall); }
    QFont titleLarge() const { return fontFor(m_target.titleLarge); }
    QFont titleMedium() const { return fontFor(m_target.titleMedium); }
    QFont titleSmall() const { return fontFor(m_target.titleSmall); }
    QFont bodyLarge() const { return fontFor(m_target.bodyLarge); }
    QFont bodyMedium() const { return fontFor(m_target.bodyMedium); }
    QFont bodySmall() const { return fontFor(m_target.bodySmall); }
    QFont labelLarge() const { return fontFor(m_target.labelLarge); }
    QFont labelMedium() const { return fontFor(m_target.labelMedium); }
    QFont labelSmall() const { return fontFor(m_target.labelSmall); }
    QFont appBarTitle() const { return fontFor(m_target.appBarTitle); }
    // Metrics are plain ints read straight from m_target and are also CONSTANT properties; like
    // the fonts, they never go through m_shown.
    int appBarElevation() const { return m_target.appBarElevation; }
    int appBarScrolledElevation() const { return m_target.appBarScrolledElevation; }
    int cardElevation() const { return m_target.cardElevation; }
    int cardRadius() const { return m_target.cardRadius; }
    int cardBorderWidth() const { return m_target.cardBorderWidth; }
    int inputPaddingHorizontal() const { return m_target.inputPaddingHorizontal; }
    int inputPaddingVertical() const { return m_target.inputPaddingVertical; }
    int inputRadius() const { return m_target.inputRadius; }
    int inputEnabledBorderWidth() const { return m_target.inputEnabledBorderWidth; }
    int inputFocusedBorderWidth() const { return m_target.inputFocusedBorderWidth; }
    int inputErrorBorderWidth() const { return m_target.inputErrorBorderWidth; }
    int dividerThickness() const { return m_target.dividerThickness; }
    int navigationBarElevation() const { return m_target.navigationBarElevation; }
    int fabElevation() const { return m_target.fabElevation; }
    int fabRadius() const { return m_target.fabRadius; }
    int chipRadius() const { return m_target.chipRadius; }
    int dialogRadius() const { return m_target.dialogRadius; }

signals:
    // The one notify signal for dark, wallpaperInUse and every colour property. A single emission
    // makes QML re-read all of them, so the signal does not need to say which role changed.
    void colorsChanged();

private:
    // Private, so only the class's own code, such as the constructor and systemAppearanceChanged,
    // can call these.
    void rebuild();
    void animateTo(const AppTheme &target);
    void step(double t);

    // Takes a pointer to a ColorScheme member, so one helper serves every role. QColor::fromRgba
    // reads alpha from the top byte of the 32-bit value; for example, 0x80FF0000 gives red at
    // alpha 128.
    QColor roleColor(color::Argb color::ColorScheme::*role) const {
        return QColor::fromRgba(m_shown.scheme.*role);
    }
    // The same conversion, applied to colour members that AppTheme holds directly.
    QColor themeColor(color::Argb AppTheme::*member) const { return QColor::fromRgba(m_shown.*member); }
    // Static, so a font depends only on the spec it is given and never on the controller's state.
    static QFont fontFor(const TextStyleSpec &spec);

    // References, not owned objects. QML reaches the notifiers through themeMode and accent, so
    // they must outlive this object.
    ThemeModeNotifier &m_themeMode;
    AccentIndexNotifier &m_accent;
    // A read-only view of the wallpaper colours; the controller cannot change them through this
    // const reference.
    const WallpaperColors &m_wallpaper;
    // Calling an empty std::function throws std::bad_function_call.
    SystemDarkQuery m_systemDark;

    // Both themes are kept, so lightTheme and darkTheme can be returned whichever one is in
    // effect.
    AppTheme m_light;
    AppTheme m_darkTheme;
    // No getter returns this field; only the class's own members can use it.
    AppTheme m_from;
    // Returned by targetTheme and read by every font and metric getter.
    AppTheme m_target;
    // The source of every colour getter, through roleColor and themeColor.
    AppTheme m_shown;
    // Both flags stay false until the class's own code sets them.
    bool m_dark = false;
    bool m_wallpaperInUse = false;
    // Held by value, so it is destroyed with the controller, and a running animation stops at that
    // point.
    QVariantAnimation m_animation;
};

} // namespace tavrin
