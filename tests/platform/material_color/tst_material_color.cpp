// Colour schemes from a seed colour: HCT conversions, tonal palettes, scheme roles and
// harmonisation, checked against the vectors of Google's material-color-utilities and the
// published Material 3 baseline.

#include "platform/material_color/blend.h"
#include "platform/material_color/color_scheme.h"
#include "platform/material_color/hct.h"
#include "platform/material_color/tonal_palette.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

using namespace tavrin::color;

namespace {

// Seeds whose schemes are checked against the reference values in seedScheme_data.
constexpr Argb kBaselineSeed = 0xFF6750A4;
constexpr Argb kVividSeed = 0xFFFA2BEC;
// Opaque primaries and extremes. The top byte is alpha, which alphaOf reads.
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kYellow = 0xFFFFFF00;
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;

// Pointers to the four error roles. harmonizeErrorColors may change only these, and restoring them
// must give back the original scheme.
constexpr std::array<Argb ColorScheme::*, 4> kErrorRoles{
    &ColorScheme::error, &ColorScheme::onError, &ColorScheme::errorContainer, &ColorScheme::onErrorContainer};

// Prints all eight digits with alpha, so 0x006750A4 shows as "#006750A4", not "#6750A4", and a
// lost alpha byte is visible in failure messages.
QByteArray hex(Argb argb) {
    return QByteArray::number(argb, 16).toUpper().rightJustified(8, '0').prepend('#');
}

// Looks the role up by name in the colorRoles table and reads it through its member pointer. An
// unknown name gives nullopt, so a misspelt data row fails with a message instead of reading
// nothing.
std::optional<Argb> roleValue(const ColorScheme &scheme, const QByteArray &name) {
    const std::string_view wanted(name.constData(), static_cast<std::size_t>(name.size()));
    const auto it = std::ranges::find(colorRoles, wanted, &ColorRole::name);
    if (it == colorRoles.end()) {
        return std::nullopt;
    }
    return scheme.*(it->member);
}

// Largest absolute difference over red, green and blue, ignoring alpha. For #D0BCFF against
// #CFBCFF only red differs, 208 against 207, giving 1.
int largestChannelStep(Argb a, Argb b) {
    return std::max(
        {std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)), std::abs(blueOf(a) - blueOf(b))});
}

// Signed hue change in degrees, in (-180, 180].
double hueShift(double from, double to) {
    // From 350 to 10 the sanitised difference is 20. From 10 to 350 it is 340, which becomes -20.
    const double shift = sanitizeDegrees(to - from);
    return shift > 180.0 ? shift - 360.0 : shift;
}

} // namespace

class TestMaterialColor : public QObject {
    Q_OBJECT

private slots:
    void seedScheme_data();
    void seedScheme();
    void everyRoleIsOpaque_data();
    void everyRoleIsOpaque();

    void hctOfKnownColours_data();
    void hctOfKnownColours();
    void hctRoundTrip_data();
    void hctRoundTrip();
    void hctOutOfRangeRequests_data();
    void hctOutOfRangeRequests();
    void toneIsLstar_data();
    void toneIsLstar();
    void tonalPaletteOfBlue_data();
    void tonalPaletteOfBlue();

    void harmonizedHue_data();
    void harmonizedHue();
    void harmonize_data();
    void harmonize();
    void harmonizeErrorColors_data();
    void harmonizeErrorColors();
};

// Each row names one role of one scheme. maxChannelStep is 0 for values from the reference
// implementation and 1 for the published baseline, so the two tolerances never mix.
void TestMaterialColor::seedScheme_data() {
    QTest::addColumn<uint>("seed");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<uint>("expected");
    QTest::addColumn<int>("maxChannelStep");

    const auto exact = [](const char *tag, Argb seed, bool dark, const char *role, Argb expected) {
        QTest::newRow(tag) << uint{seed} << dark << QByteArray(role) << uint{expected} << 0;
    };
    // The output of the reference implementation (its own scheme and palette tests).
    exact("baseline light primary", kBaselineSeed, false, "primary", 0xFF6750A4);
    exact("baseline light secondary", kBaselineSeed, false, "secondary", 0xFF625B71);
    exact("baseline light tertiary", kBaselineSeed, false, "tertiary", 0xFF7E5260);
    exact("baseline light onSurface", kBaselineSeed, false, "onSurface", 0xFF1C1B1E);
    exact("baseline light error", kBaselineSeed, false, "error", 0xFFBA1A1A);
    exact("baseline light onError", kBaselineSeed, false, "onError", 0xFFFFFFFF);
    exact("baseline light errorContainer", kBaselineSeed, false, "errorContainer", 0xFFFFDAD6);
    exact("baseline light onErrorContainer", kBaselineSeed, false, "onErrorContainer", 0xFF410002);
    exact("baseline dark primary", kBaselineSeed, true, "primary", 0xFFCFBCFF);
    exact("baseline dark secondary", kBaselineSeed, true, "secondary", 0xFFCBC2DB);
    exact("baseline dark tertiary", kBaselineSeed, true, "tertiary", 0xFFEFB8C8);
    exact("baseline dark onSurface", kBaselineSeed, true, "onSurface", 0xFFE6E1E6);
    exact("baseline dark error", kBaselineSeed, true, "error", 0xFFFFB4AB);
    exact("baseline dark onError", kBaselineSeed, true, "onError", 0xFF690005);
    exact("baseline dark errorContainer", kBaselineSeed, true, "errorContainer", 0xFF93000A);
    exact("vivid light primaryContainer", kVividSeed, false, "primaryContainer", 0xFFFFD7F3);
    exact("vivid light onPrimaryContainer", kVividSeed, false, "onPrimaryContainer", 0xFF390035);
    exact("vivid light secondaryContainer", kVividSeed, false, "secondaryContainer", 0xFFF8DAEE);
    exact("vivid light tertiary", kVividSeed, false, "tertiary", 0xFF815343);
    exact("vivid light onTertiaryContainer", kVividSeed, false, "onTertiaryContainer", 0xFF321207);
    exact("vivid light surfaceVariant", kVividSeed, false, "surfaceVariant", 0xFFEEDEE7);
    exact("vivid light onSurfaceVariant", kVividSeed, false, "onSurfaceVariant", 0xFF4E444B);
    exact("vivid light outline", kVividSeed, false, "outline", 0xFF80747B);
    exact("vivid light outlineVariant", kVividSeed, false, "outlineVariant", 0xFFD2C2CB);
    exact("vivid light inverseSurface", kVividSeed, false, "inverseSurface", 0xFF342F32);
    exact("vivid light onInverseSurface", kVividSeed, false, "onInverseSurface", 0xFFF8EEF2);
    exact("vivid light inversePrimary", kVividSeed, false, "inversePrimary", 0xFFFFABEE);
    exact("vivid dark onPrimary", kVividSeed, true, "onPrimary", 0xFF5C0057);
    exact("vivid dark primaryContainer", kVividSeed, true, "primaryContainer", 0xFF83007B);
    exact("vivid dark secondary", kVividSeed, true, "secondary", 0xFFDBBED1);
    exact("vivid dark tertiaryContainer", kVividSeed, true, "tertiaryContainer", 0xFF663C2D);
    exact("vivid dark outline", kVividSeed, true, "outline", 0xFF9A8D95);
    exact("vivid dark outlineVariant", kVividSeed, true, "outlineVariant", 0xFF4E444B);
    exact("vivid dark inverseSurface", kVividSeed, true, "inverseSurface", 0xFFEAE0E4);
    exact("vivid dark inversePrimary", kVividSeed, true, "inversePrimary", 0xFFAB00A2);
    exact("blue light primary", kBlue, false, "primary", 0xFF343DFF);
    exact("blue dark primary", kBlue, true, "primary", 0xFFBEC2FF);
    // A seed with zero alpha must give the same primary as its opaque twin, so alpha takes no part
    // in building the scheme.
    exact("seed alpha is ignored", 0x006750A4, false, "primary", 0xFF6750A4);

    // The published baseline predates today's HCT solver; some of its tones land one 8-bit step
    // away from what the solver produces (dark primary #D0BCFF against #CFBCFF, for instance).
    // Its error colours (#B3261E, #F2B8B5) were tuned by hand and are not listed here.
    const auto published = [](const char *tag, bool dark, const char *role, Argb expected) {
        QTest::newRow(tag) << uint{kBaselineSeed} << dark << QByteArray(role) << uint{expected} << 1;
    };
    published("published light onPrimary", false, "onPrimary", 0xFFFFFFFF);
    published("published light primaryContainer", false, "primaryContainer", 0xFFEADDFF);
    published("published light onPrimaryContainer", false, "onPrimaryContainer", 0xFF21005D);
    published("published light tertiary", false, "tertiary", 0xFF7D5260);
    published("published light outline", false, "outline", 0xFF79747E);
    published("published light outlineVariant", false, "outlineVariant", 0xFFCAC4D0);
    published("published dark primary", true, "primary", 0xFFD0BCFF);
    published("published dark onPrimary", true, "onPrimary", 0xFF381E72);
    published("published dark primaryContainer", true, "primaryContainer", 0xFF4F378B);
    published("published dark secondary", true, "secondary", 0xFFCCC2DC);
    published("published dark outline", true, "outline", 0xFF938F99);
    published("published dark outlineVariant", true, "outlineVariant", 0xFF49454F);
}

void TestMaterialColor::seedScheme() {
    QFETCH(uint, seed);
    QFETCH(bool, dark);
    QFETCH(QByteArray, role);
    QFETCH(uint, expected);
    QFETCH(int, maxChannelStep);

    // Fails on an unknown role, on any alpha other than opaque, and on any channel further off
    // than the row allows.
    const std::optional<Argb> actual = roleValue(schemeFromSeed(seed, dark), role);
    QVERIFY2(actual.has_value(), "unknown role " + role);
    QCOMPARE(alphaOf(*actual), 0xFF);
    QVERIFY2(largestChannelStep(*actual, expected) <= maxChannelStep,
             hex(*actual) + " instead of " + hex(expected));
}

// Achromatic extremes, saturated primaries and a half-transparent seed each run in light and dark,
// covering inputs where hue is undefined or alpha is not opaque.
void TestMaterialColor::everyRoleIsOpaque_data() {
    QTest::addColumn<uint>("seed");
    QTest::addColumn<bool>("dark");

    const std::array<std::pair<const char *, Argb>, 6> seeds{{
        {"baseline", kBaselineSeed},
        {"black", kBlack},
        {"white", kWhite},
        {"red", kRed},
        {"green", kGreen},
        {"translucent grey", 0x80808080},
    }};
    for (const auto &[name, seed] : seeds) {
        QTest::addRow("%s light", name) << uint{seed} << false;
        QTest::addRow("%s dark", name) << uint{seed} << true;
    }
}

// Every role in colorRoles must be opaque both before and after error harmonisation, and the dark
// flag must survive harmonisation.
void TestMaterialColor::everyRoleIsOpaque() {
    QFETCH(uint, seed);
    QFETCH(bool, dark);

    const ColorScheme scheme = schemeFromSeed(seed, dark);
    const ColorScheme harmonized = tavrin::color::harmonizeErrorColors(scheme);
    QCOMPARE(scheme.dark, dark);
    QCOMPARE(harmonized.dark, dark);
    for (const ColorRole &role : colorRoles) {
        // role.name is a string_view with no terminating zero, so its size is passed explicitly.
        const QByteArray name(role.name.data(), static_cast<qsizetype>(role.name.size()));
        QVERIFY2(alphaOf(scheme.*role.member) == 0xFF, name + " is " + hex(scheme.*role.member));
        QVERIFY2(alphaOf(harmonized.*role.member) == 0xFF,
                 "harmonised " + name + " is " + hex(harmonized.*role.member));
    }
}

void TestMaterialColor::hctOfKnownColours_data() {
    QTest::addColumn<uint>("argb");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");

    // CAM16 hue and chroma from the reference implementation's tests; tones are the CIE L* of the
    // sRGB primaries.
    QTest::newRow("red") << uint{kRed} << 27.408 << 113.357 << 53.233;
    QTest::newRow("green") << uint{kGreen} << 142.139 << 108.410 << 87.737;
    QTest::newRow("blue") << uint{kBlue} << 282.788 << 87.230 << 32.303;
    QTest::newRow("white") << uint{kWhite} << 209.492 << 2.869 << 100.0;
    QTest::newRow("black") << uint{kBlack} << 0.0 << 0.0 << 0.0;
}

void TestMaterialColor::hctOfKnownColours() {
    QFETCH(uint, argb);
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, tone);

    // Hue and chroma may differ by 0.001 from the expected values, tone by 0.01.
    const Hct hct = hctFromArgb(argb);
    QVERIFY2(std::abs(hct.hue - hue) <= 0.001, QByteArray::number(hct.hue, 'f', 4));
    QVERIFY2(std::abs(hct.chroma - chroma) <= 0.001, QByteArray::number(hct.chroma, 'f', 4));
    QVERIFY2(std::abs(hct.tone - tone) <= 0.01, QByteArray::number(hct.tone, 'f', 4));
}

void TestMaterialColor::hctRoundTrip_data() {
    QTest::addColumn<uint>("argb");

    QTest::newRow("black") << uint{kBlack};
    QTest::newRow("white") << uint{kWhite};
    QTest::newRow("red") << uint{kRed};
    QTest::newRow("green") << uint{kGreen};
    QTest::newRow("blue") << uint{kBlue};
    QTest::newRow("yellow") << uint{kYellow};
    QTest::newRow("cyan") << uint{0xFF00FFFF};
    QTest::newRow("magenta") << uint{0xFFFF00FF};
    QTest::newRow("near black") << uint{0xFF010101};
    QTest::newRow("near white") << uint{0xFFFEFEFE};
    QTest::newRow("mid grey") << uint{0xFF808080};
    QTest::newRow("baseline seed") << uint{kBaselineSeed};
    QTest::newRow("vivid seed") << uint{kVividSeed};
    QTest::newRow("dark teal") << uint{0xFF003737};
    QTest::newRow("pale orange") << uint{0xFFFFDCC2};
}

// argb to HCT and back must be exact to the bit, including near-black and near-white, where a
// small error would move a channel.
void TestMaterialColor::hctRoundTrip() {
    QFETCH(uint, argb);

    const Argb back = argbFromHct(hctFromArgb(argb));
    QVERIFY2(back == argb, hex(back) + " instead of " + hex(argb));
}

void TestMaterialColor::hctOutOfRangeRequests_data() {
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");
    QTest::addColumn<uint>("expected");

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // 405 - 360 and -315 + 360 are both 45, so the two rows using orange expect hue to be wrapped
    // onto [0, 360) before solving.
    const Argb orange = argbFromHct({45.0, 48.0, 50.0});
    // Tone outside 0..100 clamps to black or white, and a NaN tone gives black. A NaN or infinite
    // hue and a negative chroma all give the same single value.
    QTest::newRow("tone below 0") << 0.0 << 48.0 << -10.0 << uint{kBlack};
    QTest::newRow("tone above 100") << 0.0 << 48.0 << 120.0 << uint{kWhite};
    QTest::newRow("tone NaN") << 0.0 << 48.0 << nan << uint{kBlack};
    QTest::newRow("hue NaN") << nan << 48.0 << 50.0 << uint{0xFF777777};
    QTest::newRow("hue infinite") << infinity << 48.0 << 50.0 << uint{0xFF777777};
    QTest::newRow("negative chroma") << 45.0 << -5.0 << 50.0 << uint{0xFF777777};
    QTest::newRow("hue above 360") << 405.0 << 48.0 << 50.0 << uint{orange};
    QTest::newRow("negative hue") << -315.0 << 48.0 << 50.0 << uint{orange};
    // Red's own hue and tone come from hctOfKnownColours. An unreachable chroma must land on the
    // most chromatic colour in gamut, which there is the primary itself.
    QTest::newRow("infinite chroma at red") << 27.408 << infinity << 53.233 << uint{kRed};
    QTest::newRow("huge chroma at green") << 142.139 << 1e6 << 87.737 << uint{kGreen};
}

void TestMaterialColor::hctOutOfRangeRequests() {
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, tone);
    QFETCH(uint, expected);

    const Argb actual = argbFromHct({hue, chroma, tone});
    QVERIFY2(actual == expected, hex(actual) + " instead of " + hex(expected));
}

void TestMaterialColor::toneIsLstar_data() {
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");

    QTest::newRow("grey") << 0.0 << 0.0;
    QTest::newRow("neutral") << 299.0 << 4.0;
    QTest::newRow("muted yellow") << 90.0 << 16.0;
    QTest::newRow("baseline primary") << 299.0 << 48.0;
    QTest::newRow("red beyond gamut") << 27.0 << 200.0;
    QTest::newRow("green beyond gamut") << 142.0 << 200.0;
    QTest::newRow("blue beyond gamut") << 282.0 << 200.0;
    QTest::newRow("cyan beyond gamut") << 209.0 << 120.0;
}

void TestMaterialColor::toneIsLstar() {
    QFETCH(double, hue);
    QFETCH(double, chroma);

    // Tones 0, 2.5, …, 100 are 41 steps. 2.5 is exact in binary, so the sum reaches 100.0 exactly
    // and the last tone is tested. Rows with chroma 200 check that tone holds even when chroma
    // must be cut to fit the gamut.
    const TonalPalette palette{hue, chroma};
    for (double tone = 0.0; tone <= 100.0; tone += 2.5) {
        const Argb argb = palette.tone(tone);
        // One 8-bit step moves L* by up to about 0.3 in the dark greys.
        QVERIFY2(std::abs(lstarFromArgb(argb) - tone) <= 0.5,
                 "tone " + QByteArray::number(tone) + " gave " + hex(argb));
    }
}

void TestMaterialColor::tonalPaletteOfBlue_data() {
    QTest::addColumn<double>("tone");
    QTest::addColumn<uint>("expected");

    QTest::newRow("100") << 100.0 << uint{0xFFFFFFFF};
    QTest::newRow("99") << 99.0 << uint{0xFFFFFBFF};
    QTest::newRow("95") << 95.0 << uint{0xFFF1EFFF};
    QTest::newRow("90") << 90.0 << uint{0xFFE0E0FF};
    QTest::newRow("80") << 80.0 << uint{0xFFBEC2FF};
    QTest::newRow("50") << 50.0 << uint{0xFF5A64FF};
    QTest::newRow("40") << 40.0 << uint{0xFF343DFF};
    QTest::newRow("30") << 30.0 << uint{0xFF0000EF};
    QTest::newRow("20") << 20.0 << uint{0xFF0001AC};
    QTest::newRow("10") << 10.0 << uint{0xFF00006E};
    QTest::newRow("0") << 0.0 << uint{0xFF000000};
}

// Blue's chroma is beyond the gamut for most tones, so this drives the boundary search.
void TestMaterialColor::tonalPaletteOfBlue() {
    QFETCH(double, tone);
    QFETCH(uint, expected);

    // The palette is built from blue's measured hue and chroma, so the expected value at tone 40
    // equals the blue scheme's light primary in seedScheme_data.
    const Hct blue = hctFromArgb(kBlue);
    const Argb actual = TonalPalette{blue.hue, blue.chroma}.tone(tone);
    QVERIFY2(actual == expected, hex(actual) + " instead of " + hex(expected));
}

// The rows show the rule: move from toward to by half the difference, at most 15 degrees, taking
// the shorter way round. 25→30 gives 27.5. 25→200 is capped at 40. 25→300 goes down to 10. 350→10
// gives 360, which becomes 0. At exactly 180 it turns upwards.
void TestMaterialColor::harmonizedHue_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("expected");

    QTest::newRow("close: half the difference") << 25.0 << 30.0 << 27.5;
    QTest::newRow("far: capped, short way up") << 25.0 << 200.0 << 40.0;
    QTest::newRow("far: capped, short way down") << 25.0 << 300.0 << 10.0;
    QTest::newRow("across 0 upwards") << 350.0 << 10.0 << 0.0;
    QTest::newRow("across 0 downwards") << 10.0 << 350.0 << 0.0;
    QTest::newRow("same hue") << 25.0 << 25.0 << 25.0;
    QTest::newRow("opposite: turns upwards") << 0.0 << 180.0 << 15.0;
    // 385 and -60 sanitise to 25 and 300, so this row must match the "short way down" row.
    QTest::newRow("unsanitised input") << 385.0 << -60.0 << 10.0;
}

void TestMaterialColor::harmonizedHue() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, expected);

    const double actual = tavrin::color::harmonizedHue(from, to);
    // Comparing through hueShift makes 0 and 360 equal. The next line then demands the canonical
    // range [0, 360).
    QVERIFY2(std::abs(hueShift(expected, actual)) < 1e-9, QByteArray::number(actual));
    QVERIFY(actual >= 0.0 && actual < 360.0);
}

void TestMaterialColor::harmonize_data() {
    QTest::addColumn<uint>("design");
    QTest::addColumn<uint>("key");
    QTest::addColumn<uint>("expected");

    QTest::newRow("red to blue") << uint{kRed} << uint{kBlue} << uint{0xFFFB0057};
    QTest::newRow("red to green") << uint{kRed} << uint{kGreen} << uint{0xFFD85600};
    QTest::newRow("blue to green") << uint{kBlue} << uint{kGreen} << uint{0xFF0047A3};
    QTest::newRow("blue to red") << uint{kBlue} << uint{kRed} << uint{0xFF5700DC};
    QTest::newRow("green to blue") << uint{kGreen} << uint{kBlue} << uint{0xFF00FC94};
    QTest::newRow("green to yellow") << uint{kGreen} << uint{kYellow} << uint{0xFFB1F000};
    QTest::newRow("yellow to red") << uint{kYellow} << uint{kRed} << uint{0xFFFFF6E3};
}

// The design colour's hue is rotated toward the key's hue. Values must match to the bit.
void TestMaterialColor::harmonize() {
    QFETCH(uint, design);
    QFETCH(uint, key);
    QFETCH(uint, expected);

    const Argb actual = tavrin::color::harmonize(design, key);
    QVERIFY2(actual == expected, hex(actual) + " instead of " + hex(expected));
}

void TestMaterialColor::harmonizeErrorColors_data() {
    QTest::addColumn<double>("primaryHue");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("expectedShift");

    // The error palette sits at hue 25.
    QTest::newRow("hue 30 light: half of 5") << 30.0 << false << 2.5;
    QTest::newRow("hue 30 dark: half of 5") << 30.0 << true << 2.5;
    QTest::newRow("hue 200 light: 15, upwards") << 200.0 << false << 15.0;
    QTest::newRow("hue 200 dark: 15, upwards") << 200.0 << true << 15.0;
    QTest::newRow("hue 300 light: 15, downwards") << 300.0 << false << -15.0;
}

void TestMaterialColor::harmonizeErrorColors() {
    QFETCH(double, primaryHue);
    QFETCH(bool, dark);
    QFETCH(double, expectedShift);

    // The seed is built in HCT at chroma 48 and tone 40, so the scheme's primary hue is the
    // requested one and sets the direction the error roles turn.
    const ColorScheme scheme = schemeFromSeed(argbFromHct({primaryHue, 48.0, 40.0}), dark);
    const ColorScheme harmonized = tavrin::color::harmonizeErrorColors(scheme);

    // 8-bit rounding moves a colour's hue by a few tenths of a degree.
    const double shift = hueShift(hctFromArgb(scheme.error).hue, hctFromArgb(harmonized.error).hue);
    QVERIFY2(std::abs(shift - expectedShift) <= 0.5, "error hue moved by " + QByteArray::number(shift));

    // Tone, and with it contrast against the other roles, is kept.
    for (const auto role : kErrorRoles) {
        QVERIFY(std::abs(hctFromArgb(harmonized.*role).tone - hctFromArgb(scheme.*role).tone) <= 0.5);
    }

    // Copying the four original error roles back must give a scheme equal to the unharmonised one,
    // so nothing but those roles changed.
    ColorScheme restored = harmonized;
    for (const auto role : kErrorRoles) {
        restored.*role = scheme.*role;
    }
    QVERIFY(restored == scheme);
}

QTEST_APPLESS_MAIN(TestMaterialColor)
#include "tst_material_color.moc"
