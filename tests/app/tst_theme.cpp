// Theme mode and accent choices, their stored values, and the themes built from them.

#include "app/theme/accent.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_notifiers.h"
#include "platform/material_color/color_math.h"
#include "platform/preferences.h"
#include "platform/wallpaper_colors.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace tavrin;

namespace {

// Stands in for the desktop wallpaper source: each scheme is whatever the test assigns, and an
// empty optional means no wallpaper colours for that brightness.
class FakeWallpaper final : public WallpaperColors {
public:
    std::optional<color::ColorScheme> light;
    std::optional<color::ColorScheme> dark;
    // Both accessors hand back the stored optionals unchanged, so a test controls both
    // brightnesses separately.
    std::optional<color::ColorScheme> lightScheme() const override { return light; }
    std::optional<color::ColorScheme> darkScheme() const override { return dark; }
};

// WCAG relative luminance of an opaque colour.
double luminance(color::Argb argb) {
    // The channel weights sum to 1, and each linearized channel is divided by 100, so the result
    // runs from 0 for black to 1 for white.
    return 0.2126 * color::linearized(color::redOf(argb)) / 100.0 +
           0.7152 * color::linearized(color::greenOf(argb)) / 100.0 +
           0.0722 * color::linearized(color::blueOf(argb)) / 100.0;
}

double contrast(color::Argb a, color::Argb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Order of the arguments does not matter. The ratio runs from 1 for equal colours to 21, since
    // white on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` (with its alpha) laid over the opaque `bottom`.
color::Argb over(color::Argb top, color::Argb bottom) {
    // Alpha 0–255 becomes a 0–1 weight, and the result is opaque because only RGB is passed on.
    const double a = color::alphaOf(top) / 255.0;
    // For example, alpha 0x80 gives a ≈ 0.502, so red 200 over red 0 gives lround(100.4) = 100.
    const auto mix = [a](int t, int b) { return static_cast<int>(std::lround(t * a + b * (1 - a))); };
    return color::argbFromRgb(mix(color::redOf(top), color::redOf(bottom)),
                              mix(color::greenOf(top), color::greenOf(bottom)),
                              mix(color::blueOf(top), color::blueOf(bottom)));
}

} // namespace

using Role = color::Argb (*)(const AppTheme &);
// Role is a plain function pointer that picks one colour from a theme. Registering it lets it
// serve as a QTest column, and captureless lambdas convert to it.
Q_DECLARE_METATYPE(Role)

class TstTheme : public QObject {
    Q_OBJECT

private slots:
    void storedThemeMode_data();
    void storedThemeMode();
    void storedAccent_data();
    void storedAccent();
    void settersChangeAtOnceAndStore();
    void buildAppThemeTakesTheRoles();
    void themesFollowAccentAndWallpaper();
    void textOnColouredSurfacesIsReadable_data();
    void textOnColouredSurfacesIsReadable();
    void modeChangeReThemesWithAnimation();
    void systemModeFollowsTheDesktop();

private:
    // Each call opens preferences in a new file (p1.ini, p2.ini, …) in the shared temporary
    // directory, so no test reads values another test stored.
    std::unique_ptr<Preferences> freshPreferences();
    QTemporaryDir m_dir;
    // Incremented before use, so the first file is p1.ini.
    int m_files = 0;
};

std::unique_ptr<Preferences> TstTheme::freshPreferences() {
    return std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("p%1.ini").arg(++m_files)));
}

// Only 1 and 2 map to Light and Dark. A missing key, 0, out-of-range numbers, and a string all
// fall back to System.
void TstTheme::storedThemeMode_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("mode");
    QTest::addRow("nothing stored") << QVariant() << int(ThemeModeNotifier::System);
    QTest::addRow("0") << QVariant(0) << int(ThemeModeNotifier::System);
    QTest::addRow("1") << QVariant(1) << int(ThemeModeNotifier::Light);
    QTest::addRow("2") << QVariant(2) << int(ThemeModeNotifier::Dark);
    QTest::addRow("3 follows the system") << QVariant(3) << int(ThemeModeNotifier::System);
    QTest::addRow("-1 follows the system") << QVariant(-1) << int(ThemeModeNotifier::System);
    QTest::addRow("text follows the system")
        << QVariant(QStringLiteral("dark")) << int(ThemeModeNotifier::System);
}

void TstTheme::storedThemeMode() {
    QFETCH(QVariant, stored);
    QFETCH(int, mode);
    auto prefs = freshPreferences();
    // The column's type chooses the setter: an int row stores an int, and a string row stores text
    // under the same key to show that text is not parsed. An invalid QVariant stores nothing.
    if (stored.userType() == QMetaType::Int) {
        prefs->setInt(QString::fromLatin1(themeModeKey), stored.toInt());
    } else if (stored.isValid()) {
        prefs->setString(QString::fromLatin1(themeModeKey), stored.toString());
    }
    ThemeModeNotifier notifier(*prefs);
    QCOMPARE(int(notifier.mode()), mode);
}

// The stored index is reported as is, but the seed comes from a six-entry palette. Indices above
// the range take the last colour, and negative ones take the first.
void TstTheme::storedAccent_data() {
    QTest::addColumn<std::optional<int>>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("seed");
    QTest::addRow("nothing stored") << std::optional<int>() << 0 << QColor(0x3F51B5);
    QTest::addRow("2") << std::optional<int>(2) << 2 << QColor(0xEC4899);
    QTest::addRow("5") << std::optional<int>(5) << 5 << QColor(0x06B6D4);
    // 9 is beyond the palette, so it gets index 5's seed, 0x06B6D4.
    QTest::addRow("9 is kept, the seed clamps") << std::optional<int>(9) << 9 << QColor(0x06B6D4);
    // -1 selects the wallpaper, but the notifier's own seed is still the first palette colour.
    QTest::addRow("-1 wallpaper, seed of the first") << std::optional<int>(-1) << -1 << QColor(0x3F51B5);
    QTest::addRow("-7") << std::optional<int>(-7) << -7 << QColor(0x3F51B5);
}

void TstTheme::storedAccent() {
    QFETCH(std::optional<int>, stored);
    QFETCH(int, index);
    QFETCH(QColor, seed);
    auto prefs = freshPreferences();
    if (stored) {
        prefs->setInt(QString::fromLatin1(accentIndexKey), *stored);
    }
    AccentIndexNotifier notifier(*prefs);
    QCOMPARE(notifier.index(), index);
    QCOMPARE(notifier.seed(), seed);
}

// Both setters take effect at once, with no event loop turn, and write through to the shared
// preferences.
void TstTheme::settersChangeAtOnceAndStore() {
    auto prefs = freshPreferences();
    ThemeModeNotifier mode(*prefs);
    AccentIndexNotifier accent(*prefs);
    QSignalSpy modeChanged(&mode, &ThemeModeNotifier::modeChanged);
    mode.setThemeMode(ThemeModeNotifier::Dark);
    accent.setAccentIndex(-1);
    QCOMPARE(mode.mode(), ThemeModeNotifier::Dark);
    // Exactly one modeChanged signal is emitted for the single change.
    QCOMPARE(modeChanged.count(), 1);
    // Dark is stored as 2, the value the read table maps back to Dark.
    QCOMPARE(prefs->getInt(QString::fromLatin1(themeModeKey)), std::optional<int>(2));
    QCOMPARE(prefs->getInt(QString::fromLatin1(accentIndexKey)), std::optional<int>(-1));
}

// buildAppTheme copies scheme roles into the theme's named colours and adds fixed radii and font
// weights that do not depend on the seed.
void TstTheme::buildAppThemeTakesTheRoles() {
    const color::ColorScheme scheme = color::schemeFromSeed(0xFF6750A4, false);
    const AppTheme theme = buildAppTheme(scheme);
    QCOMPARE(theme.scheme, scheme);
    QCOMPARE(theme.background, scheme.surface);
    QCOMPARE(theme.appBarBackground, scheme.surface);
    QCOMPARE(theme.appBarForeground, scheme.onSurface);
    QCOMPARE(theme.cardBorder, scheme.outlineVariant);
    // inputFill keeps the RGB of surfaceContainerHighest but replaces its alpha with 0x80, so
    // 0xFF112233 becomes 0x80112233.
    QCOMPARE(theme.inputFill, (scheme.surfaceContainerHighest & 0x00FFFFFFu) | 0x80000000u);
    QCOMPARE(theme.inputFocusedBorder, scheme.primary);
    QCOMPARE(theme.inputErrorBorder, scheme.error);
    QCOMPARE(theme.navigationBarBackground, scheme.surfaceContainer);
    QCOMPARE(theme.navigationIndicator, scheme.secondaryContainer);
    QCOMPARE(theme.headlineLarge.weight, 700);
    QCOMPARE(theme.titleMedium.weight, 500);
    QCOMPARE(theme.cardRadius, 16);
    QCOMPARE(theme.inputRadius, 12);
    QCOMPARE(theme.chipRadius, 8);
}

void TstTheme::themesFollowAccentAndWallpaper() {
    auto prefs = freshPreferences();
    ThemeModeNotifier mode(*prefs);
    AccentIndexNotifier accent(*prefs);
    FakeWallpaper wallpaper;
    // With no dark wallpaper scheme set, the dark theme has to fall back to a palette seed.
    wallpaper.light = color::schemeFromSeed(0xFF00897B, false); // a light scheme only
    // The last argument reports whether the desktop is dark, and here it always says light. With
    // the default System mode, the light theme is the one in use.
    ThemeController theme(mode, accent, wallpaper, [] { return false; });

    // A fresh preferences file gives accent 0, whose seed 0xFF3F51B5 builds the light scheme, so
    // the wallpaper is ignored.
    QCOMPARE(theme.lightTheme().scheme, color::schemeFromSeed(0xFF3F51B5, false));
    QVERIFY(!theme.wallpaperInUse());

    // Switching to the wallpaper index re-themes at once. The light scheme becomes the wallpaper's
    // with harmonised error colours, and the next check shows the error colour really changes.
    accent.setAccentIndex(-1);
    QCOMPARE(theme.lightTheme().scheme, color::harmonizeErrorColors(*wallpaper.light));
    QVERIFY(theme.lightTheme().scheme.error != wallpaper.light->error);
    // No dark wallpaper scheme: the dark theme comes from the first palette colour.
    QCOMPARE(theme.darkTheme().scheme, color::schemeFromSeed(0xFF3F51B5, true));
    // The wallpaper counts as in use even though only the light theme came from it.
    QVERIFY(theme.wallpaperInUse());

    // Leaving the wallpaper index rebuilds both themes from the palette seed, even though a
    // wallpaper scheme is still available.
    accent.setAccentIndex(2);
    QCOMPARE(theme.lightTheme().scheme, color::schemeFromSeed(0xFFEC4899, false));
    QCOMPARE(theme.darkTheme().scheme, color::schemeFromSeed(0xFFEC4899, true));
}

// Every text the screens put on a coloured surface, with the role it uses, in both themes and for
// every accent: at least 4.5:1.
void TstTheme::textOnColouredSurfacesIsReadable_data() {
    // 6 accents × 2 brightnesses × 17 pairs gives 204 rows, each checking one background and text
    // role against the 4.5:1 minimum.
    QTest::addColumn<int>("accentIndex");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Role>("background");
    QTest::addColumn<Role>("text");
    struct Pair {
        const char *name;
        Role background;
        Role text;
    };
    // The lambdas capture nothing, so each converts to Role. Text-field rows first lay the
    // half-transparent inputFill over the page background, because contrast() needs opaque
    // colours.
    static const Pair pairs[] = {
        {"filled button", [](const AppTheme &t) { return t.scheme.primary; },
         [](const AppTheme &t) { return t.scheme.onPrimary; }},
        {"tonal button, selected row", [](const AppTheme &t) { return t.scheme.secondaryContainer; },
         [](const AppTheme &t) { return t.scheme.onSecondaryContainer; }},
        {"add button, avatar", [](const AppTheme &t) { return t.scheme.primaryContainer; },
         [](const AppTheme &t) { return t.scheme.onPrimaryContainer; }},
        {"page text", [](const AppTheme &t) { return t.background; },
         [](const AppTheme &t) { return t.scheme.onSurface; }},
        {"muted page text", [](const AppTheme &t) { return t.background; },
         [](const AppTheme &t) { return t.scheme.onSurfaceVariant; }},
        {"text button", [](const AppTheme &t) { return t.background; },
         [](const AppTheme &t) { return t.scheme.primary; }},
        {"error line", [](const AppTheme &t) { return t.background; },
         [](const AppTheme &t) { return t.scheme.error; }},
        {"text field", [](const AppTheme &t) { return over(t.inputFill, t.background); },
         [](const AppTheme &t) { return t.scheme.onSurface; }},
        {"text field label", [](const AppTheme &t) { return over(t.inputFill, t.background); },
         [](const AppTheme &t) { return t.scheme.onSurfaceVariant; }},
        {"dialog", [](const AppTheme &t) { return t.scheme.surfaceContainerHigh; },
         [](const AppTheme &t) { return t.scheme.onSurface; }},
        {"dialog action", [](const AppTheme &t) { return t.scheme.surfaceContainerHigh; },
         [](const AppTheme &t) { return t.scheme.primary; }},
        {"bottom sheet", [](const AppTheme &t) { return t.scheme.surfaceContainerLow; },
         [](const AppTheme &t) { return t.scheme.onSurfaceVariant; }},
        {"bottom bar", [](const AppTheme &t) { return t.navigationBarBackground; },
         [](const AppTheme &t) { return t.scheme.onSurfaceVariant; }},
        {"snack bar", [](const AppTheme &t) { return t.scheme.inverseSurface; },
         [](const AppTheme &t) { return t.scheme.onInverseSurface; }},
        {"snack bar action", [](const AppTheme &t) { return t.scheme.inverseSurface; },
         [](const AppTheme &t) { return t.scheme.inversePrimary; }},
        {"error button", [](const AppTheme &t) { return t.scheme.error; },
         [](const AppTheme &t) { return t.scheme.onError; }},
        {"error container", [](const AppTheme &t) { return t.scheme.errorContainer; },
         [](const AppTheme &t) { return t.scheme.onErrorContainer; }},
    };
    // Only palette accents 0–5 are covered, not the wallpaper index.
    for (int accentIndex = 0; accentIndex < 6; ++accentIndex) {
        for (const bool dark : {false, true}) {
            for (const Pair &pair : pairs) {
                QTest::addRow("accent %d, %s, %s", accentIndex, dark ? "dark" : "light", pair.name)
                    << accentIndex << dark << pair.background << pair.text;
            }
        }
    }
}

void TstTheme::textOnColouredSurfacesIsReadable() {
    QFETCH(int, accentIndex);
    QFETCH(bool, dark);
    QFETCH(Role, background);
    QFETCH(Role, text);
    auto prefs = freshPreferences();
    ThemeModeNotifier mode(*prefs);
    AccentIndexNotifier accent(*prefs);
    // The accent is set before the controller is built, so the controller reads it when it is
    // constructed.
    accent.setAccentIndex(accentIndex);
    FakeWallpaper wallpaper;
    // The fake wallpaper is empty, so every theme here comes from the palette seed.
    ThemeController theme(mode, accent, wallpaper, [] { return false; });
    const AppTheme &shown = dark ? theme.darkTheme() : theme.lightTheme();
    const double ratio = contrast(background(shown), text(shown));
    // On failure the measured ratio is printed with two decimals.
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
}

// A mode change flips dark() and the target theme at once, while the shown scheme animates towards
// the target over several steps.
void TstTheme::modeChangeReThemesWithAnimation() {
    auto prefs = freshPreferences();
    ThemeModeNotifier mode(*prefs);
    AccentIndexNotifier accent(*prefs);
    FakeWallpaper wallpaper;
    ThemeController theme(mode, accent, wallpaper, [] { return false; });
    QVERIFY(!theme.dark());
    // The light scheme shown is copied before the switch, so it can be compared with the final
    // surface later.
    const color::ColorScheme light = theme.shownScheme();

    QSignalSpy colors(&theme, &ThemeController::colorsChanged);
    mode.setThemeMode(ThemeModeNotifier::Dark);
    QVERIFY(theme.dark());
    QCOMPARE(theme.targetTheme().scheme, theme.darkTheme().scheme);
    // Spins the event loop for up to 2000 ms until the animated scheme reaches the dark target.
    QTRY_COMPARE_WITH_TIMEOUT(theme.shownScheme(), theme.darkTheme().scheme, 2000);
    QVERIFY(colors.count() >= 2); // in-between frames, not one jump
    // surface() reports the shown scheme's surface as a QColor, so it matches the dark scheme once
    // the animation ends.
    QCOMPARE(theme.surface(), QColor::fromRgba(theme.darkTheme().scheme.surface));
    QVERIFY(theme.surface() != QColor::fromRgba(light.surface));
}

void TstTheme::systemModeFollowsTheDesktop() {
    auto prefs = freshPreferences();
    ThemeModeNotifier mode(*prefs);
    AccentIndexNotifier accent(*prefs);
    FakeWallpaper wallpaper;
    bool desktopDark = true;
    // The lambda captures desktopDark by reference, so the test can change what the desktop
    // reports between checks.
    ThemeController theme(mode, accent, wallpaper, [&desktopDark] { return desktopDark; });
    // The default mode is System, so the first answer comes from the callable: dark.
    QVERIFY(theme.dark());
    mode.setThemeMode(ThemeModeNotifier::Light);
    QVERIFY(!theme.dark());
    // Going back to System queries the callable again rather than keeping the last explicit mode.
    mode.setThemeMode(ThemeModeNotifier::System);
    QVERIFY(theme.dark());
    desktopDark = false;
    // After changing the flag, the test calls systemAppearanceChanged so the controller asks the
    // callable again.
    theme.systemAppearanceChanged();
    QVERIFY(!theme.dark());
}

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
