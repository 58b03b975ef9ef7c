/*
 * Table-driven QtTest checks of the card display helpers: the favicon URL choice, type icon names,
 * summary and tile text fallbacks, hues derived from text, domain and tag chip colours by theme,
 * and the broken-link rule. Each check pairs an X_data slot, which adds named rows, with a slot X
 * that reads the row's columns by QFETCH and compares the helper's result. QtTest runs X once for
 * every row. The slots share no state.
 */
#include "cards/core/card_display.h"

#include <QTest>

using namespace tavrin;

// QtTest finds the private slots through moc, and each slot named X_data supplies the rows for the
// slot X.
class TstCardDisplay : public QObject {
    Q_OBJECT

private slots:
    void faviconUrl_data();
    void faviconUrl();
    void typeIcon_data();
    void typeIcon();
    void summaryText_data();
    void summaryText();
    void compactTitle_data();
    void compactTitle();
    void noteText_data();
    void noteText();
    void hues_data();
    void hues();
    void colours();
    void brokenLink_data();
    void brokenLink();
};

// The rows cover three outcomes. A non-empty stored icon is returned as it is. An empty stored
// icon with a domain builds a query against the base the test passes in. With neither, there is no
// URL.
void TstCardDisplay::faviconUrl_data() {
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected"); // empty: none

    QTest::newRow("stored icon wins") << "example.com"
                                      << "https://example.com/i.png"
                                      << "https://example.com/i.png";
    QTest::newRow("empty stored icon asks the service")
        << "example.com"
        << ""
        << "https://icons.test/s2/favicons?domain=example.com&sz=64";
    // The domain goes into the query without percent-encoding or IDNA conversion, so non-ASCII
    // labels appear exactly as given.
    QTest::newRow("domain appended as it stands")
        << "www.пример.рф"
        << ""
        << "https://icons.test/s2/favicons?domain=www.пример.рф&sz=64";
    QTest::newRow("neither: none") << ""
                                   << ""
                                   << "";
    // A stored icon needs no domain, and even a non-http value comes back unchanged.
    QTest::newRow("stored icon without domain") << ""
                                                << "data:x"
                                                << "data:x";
}

void TstCardDisplay::faviconUrl() {
    QFETCH(QString, domain);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // The caller supplies the service base, so the expected URL is the base followed by
    // /s2/favicons?domain=<domain>&sz=64.
    const std::optional<QString> url = cardFaviconUrl(domain, stored, QStringLiteral("https://icons.test"));
    QCOMPARE(url.value_or(QString()), expected);
    // value_or alone cannot tell an empty string from no value, so this also checks that an empty
    // expectation means nullopt and not an empty QString.
    QCOMPARE(url.has_value(), !expected.isEmpty());
}

// Only the five listed type names have their own icon. Any other name, including one written in
// different case, falls back to the link icon.
void TstCardDisplay::typeIcon_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("icon");

    QTest::newRow("article") << "article"
                             << "article";
    QTest::newRow("image") << "image"
                           << "image";
    QTest::newRow("video") << "video"
                           << "play_circle_outline";
    QTest::newRow("document") << "document"
                              << "description";
    QTest::newRow("note") << "note"
                          << "sticky_note_2";
    QTest::newRow("link") << "link"
                          << "link";
    QTest::newRow("unknown is a link") << "podcast"
                                       << "link";
    QTest::newRow("case matters") << "Note"
                                  << "link";
}

void TstCardDisplay::typeIcon() {
    QFETCH(QString, type);
    QFETCH(QString, icon);
    QCOMPARE(cardTypeIcon(type), icon);
}

// The description wins when it has non-blank text, and the chosen value is trimmed at both ends
// but not inside.
void TstCardDisplay::summaryText_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("excerpt");
    QTest::addColumn<QString>("expected");

    QTest::newRow("description, trimmed") << "  text \n"
                                          << "excerpt"
                                          << "text";
    QTest::newRow("blank description gives the excerpt") << " \t"
                                                         << "  excerpt "
                                                         << "excerpt";
    // When both are blank the result is an empty string, not the placeholder that the tile helpers
    // below return.
    QTest::newRow("both blank") << " "
                                << "\n"
                                << "";
    QTest::newRow("inner spaces kept") << "a  b"
                                       << ""
                                       << "a  b";
}

void TstCardDisplay::summaryText() {
    QFETCH(QString, description);
    QFETCH(QString, excerpt);
    QFETCH(QString, expected);
    QCOMPARE(cardSummaryText(description, excerpt), expected);
}

// Unlike the summary, a title with any non-blank text is returned untrimmed. Only the fallback
// description is trimmed and cut down to its first non-blank line.
void TstCardDisplay::compactTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title as stored, not trimmed") << " Title "
                                                  << "desc"
                                                  << " Title ";
    QTest::newRow("blank title gives the description") << "   "
                                                       << "  note text "
                                                       << "note text";
    // Leading blank lines, CRLF ones included, are skipped. The first line with text is trimmed,
    // and the lines after it are dropped.
    QTest::newRow("a note of several lines gives its first line")
        << ""
        << "\n  \r\n Список покупок \r\nхлеб\nмолоко"
        << "Список покупок";
    // With no usable text, this helper and noteTileText show the same placeholder.
    QTest::newRow("nothing") << ""
                             << " "
                             << "(без текста)";
}

void TstCardDisplay::compactTitle() {
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(compactTileTitle(title, description), expected);
}

// The note tile takes the trimmed description, then the excerpt, then the placeholder.
void TstCardDisplay::noteText_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("excerpt");
    QTest::addColumn<QString>("expected");

    QTest::newRow("note text") << " remember "
                               << ""
                               << "remember";
    QTest::newRow("empty note") << ""
                                << ""
                                << "(без текста)";
    QTest::newRow("excerpt stands in") << ""
                                       << "from page"
                                       << "from page";
}

void TstCardDisplay::noteText() {
    QFETCH(QString, description);
    QFETCH(QString, excerpt);
    QFETCH(QString, expected);
    QCOMPARE(noteTileText(description, excerpt), expected);
}

void TstCardDisplay::hues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hue");

    // 31 * h + c over UTF-16 units, 32-bit signed, modulo 360 taken non-negative.
    QTest::newRow("empty") << "" << 0;
    // 'a' is the UTF-16 unit 97, and 97 is below 360, so it is its own hue.
    QTest::newRow("one letter") << "a" << 97;
    // 97 * 31 + 98 = 3105, and 3105 % 360 = 225.
    QTest::newRow("two letters") << "ab" << (97 * 31 + 98) % 360;
    // The hash of "example.com" is -1944013059: its remainder -99 folds up to 261.
    QTest::newRow("negative hash folds up") << "example.com" << 261;
}

void TstCardDisplay::hues() {
    QFETCH(QString, text);
    QFETCH(int, hue);
    QCOMPARE(textHue(text), hue);
    // Only the hue is compared, and both sides pass through QColor's HSL conversion, so rounding
    // cannot make the two differ.
    QCOMPARE(domainColorFor(text).hslHue(), QColor::fromHslF(hue / 360.0f, 0.45f, 0.55f).hslHue());
}

// Checks exact HSL values for one tag. The domain colour is opaque. The chip background is a tint
// with alpha 0.12 and is the same in both themes. Only the chip text changes between themes.
void TstCardDisplay::colours() {
    const QString tag = QStringLiteral("qt");
    const float hue = textHue(tag) / 360.0f;

    const QColor domain = domainColorFor(tag);
    QCOMPARE(domain, QColor::fromHslF(hue, 0.45f, 0.55f));
    QCOMPARE(domain.alpha(), 255);

    const TagChipColors light = tagChipColors(tag, false);
    const TagChipColors dark = tagChipColors(tag, true);
    QCOMPARE(light.background, QColor::fromHslF(hue, 0.7f, 0.5f, 0.12f));
    QCOMPARE(dark.background, light.background);
    QCOMPARE(light.text, QColor::fromHslF(hue, 0.6f, 0.35f));
    QCOMPARE(dark.text, QColor::fromHslF(hue, 0.5f, 0.7f));
    // Checks the direction on its own: the dark-theme text has lightness 0.7 against 0.35 in the
    // light theme.
    QVERIFY(dark.text.lightnessF() > light.text.lightnessF());
}

// A status counts as broken from 400 upward. No status means the link was never checked, so it is
// not broken. The 399 and 400 rows pin the boundary.
void TstCardDisplay::brokenLink_data() {
    QTest::addColumn<std::optional<int>>("status");
    QTest::addColumn<bool>("broken");

    QTest::newRow("never checked") << std::optional<int>() << false;
    QTest::newRow("200") << std::optional<int>(200) << false;
    QTest::newRow("399") << std::optional<int>(399) << false;
    QTest::newRow("400") << std::optional<int>(400) << true;
    QTest::newRow("503") << std::optional<int>(503) << true;
}

void TstCardDisplay::brokenLink() {
    QFETCH(std::optional<int>, status);
    QFETCH(bool, broken);
    QCOMPARE(isBrokenLink(status), broken);
    // The tooltip is checked only on broken rows, where the status is always set, so dereferencing
    // it is valid.
    if (broken) {
        QCOMPARE(brokenLinkTooltip(*status), QStringLiteral("Битая ссылка (%1)").arg(*status));
    }
}

// Runs with a core application and no GUI, because the helpers need only strings and QColor
// values.
QTEST_GUILESS_MAIN(TstCardDisplay)
#include "tst_card_display.moc"
