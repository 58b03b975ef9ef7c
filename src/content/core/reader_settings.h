#pragma once

// The reader's look: dark or light and the font size. Held only while the reader is open; every
// opening starts light at 18.

#include <QColor>
#include <QList>

namespace tavrin {

struct ReaderColors {
    QColor background;
    QColor text;
    QColor link;
};

struct ReaderSettings {
    bool dark = false;
    double fontSize = 18.0;

    static const QList<double> &fontSizes(); // 14, 16, 18, 20, 24, 28

    ReaderSettings withDarkToggled() const { return ReaderSettings{!dark, fontSize}; }
    // Sizes outside the offered list are ignored.
    ReaderSettings withFontSize(double size) const;

    double titleFontSize() const noexcept { return fontSize + 8; }
    double domainFontSize() const noexcept { return fontSize - 4; }
    ReaderColors colors() const;

    bool operator==(const ReaderSettings &) const = default;
};

// "#" and six lower-case hexadecimal digits (alpha dropped).
QString colorHex(const QColor &color);

// The reader's style sheet for the article: text colour, size, line height 1.6, a serif family;
// links in the link colour.
QString readerStyleSheet(const ReaderSettings &settings);

// The saved copy's style sheet: paragraphs at line height 1.5, links in `linkColor`, code blocks
// on `preBackground` with 8 px of padding.
QString savedCopyStyleSheet(const QColor &linkColor, const QColor &preBackground);

} // namespace tavrin
