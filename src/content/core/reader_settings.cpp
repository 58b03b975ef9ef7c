/*
 * Supplies the reader's fixed font sizes, its two colour sets and the HTML style sheets built from
 * them; settings change only by returning new values, never in place.
 */
#include "content/core/reader_settings.h"

#include <QString>

namespace tavrin {

const QList<double> &ReaderSettings::fontSizes() {
    // A function-local static, built once on first use and shared by every caller.
    static const QList<double> sizes{14, 16, 18, 20, 24, 28};
    return sizes;
}

ReaderSettings ReaderSettings::withFontSize(double size) const {
    // Matched by exact double equality, so 18.0 is taken and 18.5 returns the settings unchanged.
    if (!fontSizes().contains(size)) {
        return *this;
    }
    return ReaderSettings{dark, size};
}

ReaderColors ReaderSettings::colors() const {
    if (dark) {
        return {QColor(0x1A, 0x1A, 0x2E), QColor(0xE0, 0xE0, 0xE0), QColor(0x6D, 0xB3, 0xF2)};
    }
    return {QColor(0xFA, 0xFA, 0xFA), QColor(0x1A, 0x1A, 0x1A), QColor(0x1A, 0x73, 0xE8)};
}

QString colorHex(const QColor &color) {
    return color.name(QColor::HexRgb).toLower();
}

QString readerStyleSheet(const ReaderSettings &settings) {
    const ReaderColors colors = settings.colors();
    // QString::number prints 18.0 as "18", so the rule reads "font-size: 18px".
    const QString size = QString::number(settings.fontSize);
    return QStringLiteral("<style>"
                          "body, p, li, td, th, dd, dt, blockquote, div { color: %1; font-size: %2px; "
                          "line-height: 160%; font-family: serif; }"
                          "a { color: %3; }"
                          "pre, code { font-family: monospace; }"
                          "</style>")
        .arg(colorHex(colors.text), size, colorHex(colors.link));
}

QString savedCopyStyleSheet(const QColor &linkColor, const QColor &preBackground) {
    // Only link and code-block colours are set here; text colour and size are left to the
    // surrounding document.
    return QStringLiteral("<style>"
                          "p { line-height: 150%; }"
                          "a { color: %1; }"
                          "pre { background-color: %2; padding: 8px; font-family: monospace; }"
                          "</style>")
        .arg(colorHex(linkColor), colorHex(preBackground));
}

} // namespace tavrin
