// The PDF viewer's rules as tables: the editor's result, the sheet's rows for one attachment,
// where a row leads, the page bar and the page most in view; the rows the files panel and the card page show,
// and which way a file of those lists opens.

#include "content/core/attachment_opening.h"
#include "content/core/attachment_rows.h"
#include "content/core/highlight_rules.h"
#include "content/core/pdf_page_in_view.h"

#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// A null position leaves positionData at its default, which is how the row "без позиции" ends up
// with no position.
Highlight highlight(const std::string &id, const std::string &text, std::optional<std::string> note,
                    Json position) {
    Highlight h;
    h.id = id;
    h.text = text;
    h.note = std::move(note);
    if (!position.is_null()) {
        h.positionData = std::move(position);
    }
    return h;
}

} // namespace

class TstHighlightRules : public QObject {
    Q_OBJECT

private slots:
    void drafts_data();
    void drafts();
    void colours();
    void sheetRowsOfOneAttachment();
    void jumps_data();
    void jumps();
    void pageBar_data();
    void pageBar();
    void pageInView_data();
    void pageInView();
    void lastPageIsReachableInEveryViewSize();
    void panelRows();
    void openingWay_data();
    void openingWay();
};

void TstHighlightRules::drafts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QString>("storedNote"); // "<none>" for null
    QTest::addColumn<QString>("storedColor");
    QTest::addRow("trimmed") << u"  мысль \n"_s << u" заметка "_s << u"blue"_s << true << u"мысль"_s
                             << u"заметка"_s << u"blue"_s;
    QTest::addRow("blank note is none")
        << u"мысль"_s << u"   "_s << u"green"_s << true << u"мысль"_s << u"<none>"_s << u"green"_s;
    // Text that trims to nothing gives no draft at all, whatever the note and colour.
    QTest::addRow("only spaces: nothing")
        << u"   "_s << u"note"_s << u"red"_s << false << QString() << QString() << QString();
    QTest::addRow("unknown colour is yellow")
        << u"x"_s << QString() << u"black"_s << true << u"x"_s << u"<none>"_s << u"yellow"_s;
}

void TstHighlightRules::drafts() {
    QFETCH(QString, text);
    QFETCH(QString, note);
    QFETCH(QString, color);
    QFETCH(bool, saved);
    QFETCH(QString, storedText);
    QFETCH(QString, storedNote);
    QFETCH(QString, storedColor);
    const std::optional<HighlightDraft> draft = highlightDraftFrom(text, note, color);
    QCOMPARE(bool(draft), saved);
    if (draft) {
        QCOMPARE(draft->text, storedText);
        QCOMPARE(draft->note.value_or(u"<none>"_s), storedNote);
        QCOMPARE(draft->color, storedColor);
    }
}

void TstHighlightRules::colours() {
    // The names come in this order, and each maps to its own fixed colour.
    QCOMPARE(highlightColorNames(), (QStringList{u"yellow"_s, u"blue"_s, u"green"_s, u"red"_s, u"purple"_s}));
    QCOMPARE(highlightColorFor(u"blue"_s), QColor(0x90CAF9));
    QCOMPARE(highlightColorFor(u"green"_s), QColor(0xA5D6A7));
    QCOMPARE(highlightColorFor(u"red"_s), QColor(0xEF9A9A));
    QCOMPARE(highlightColorFor(u"purple"_s), QColor(0xCE93D8));
    QCOMPARE(highlightColorFor(u"yellow"_s), QColor(0xFFF176));
}

void TstHighlightRules::sheetRowsOfOneAttachment() {
    // Only h4, h2 and h0 belong to a1. h3 belongs to a2 and h1 has no position at all. The rows
    // keep the list's order, not the ids' order.
    const std::vector<Highlight> list = {
        highlight("h4", "новая", std::string("заметка"), pdfPosition(3, u"a1"_s)),
        highlight("h3", "другого файла", std::nullopt, pdfPosition(1, u"a2"_s)),
        highlight("h2", "глава", std::nullopt,
                  Json{{"type", "epub"}, {"chapter", "5"}, {"attachment_id", "a1"}}),
        highlight("h1", "без позиции", std::nullopt, Json()),
        highlight("h0", "пустая заметка", std::string(), pdfPosition(12, u"a1"_s)),
    };
    const QVariantList rows = highlightRowsFor(list, u"a1"_s);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).toMap().value(u"id"_s).toString(), u"h4"_s);
    // A note is appended to the page after " · ". h0's empty note adds nothing, so its subtitle is
    // just the page.
    QCOMPARE(rows.at(0).toMap().value(u"subtitle"_s).toString(), u"Страница 3 · заметка"_s);
    // An epub position with chapter "5" shows as a chapter rather than a page.
    QCOMPARE(rows.at(1).toMap().value(u"subtitle"_s).toString(), u"Глава 5"_s);
    QCOMPARE(rows.at(2).toMap().value(u"subtitle"_s).toString(), u"Страница 12"_s);
    // The row carries the position as JSON text, which must parse back to the same object.
    QVERIFY(Json::parse(rows.at(0).toMap().value(u"position"_s).toString().toStdString()) ==
            pdfPosition(3, u"a1"_s));
    QVERIFY(highlightRowsFor(list, u"a3"_s).isEmpty());
}

void TstHighlightRules::jumps_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("page"); // 0: no move
    QTest::addRow("inside") << uR"({"type":"pdf","page":3})"_s << 3;
    QTest::addRow("last page") << uR"({"page":12})"_s << 12;
    QTest::addRow("page 0") << uR"({"page":0})"_s << 0;
    QTest::addRow("past the end") << uR"({"page":13})"_s << 0;
    QTest::addRow("a text") << uR"({"page":"3"})"_s << 0;
    QTest::addRow("a fraction") << uR"({"page":2.5})"_s << 0;
    QTest::addRow("no page") << uR"({"type":"epub","chapter":2})"_s << 0;
    QTest::addRow("not an object") << u"[3]"_s << 0;
}

void TstHighlightRules::jumps() {
    QFETCH(QString, position);
    QFETCH(int, page);
    // With 12 pages, only a whole number from 1 to 12 gives a page. Anything else, whether zero,
    // past the end, a string, a fraction, no page or not an object, gives none, read here as 0.
    QCOMPARE(jumpPageFor(Json::parse(position.toStdString()), 12).value_or(0), page);
}

void TstHighlightRules::pageBar_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // A count of 0 means the page total is not known yet, so "из" and the count are left out.
    QTest::addRow("before the document is ready") << 1 << 0 << u"Страница 1"_s;
    QTest::addRow("page 3 of 12") << 3 << 12 << u"Страница 3 из 12"_s;
}

void TstHighlightRules::pageBar() {
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(pdfPageBarText(current, count), text);
}

namespace {
// Column of `pages` cells of `cell` px, 8 px apart and 8 px margins, as the viewer lays it out.
PageColumn columnOf(int pages, double cell) {
    return {.pageCount = pages, .cellHeight = cell, .spacing = 8, .topMargin = 8, .bottomMargin = 8};
}
// The largest contentY: pages times (cell + spacing), less the spacing after the last page, plus
// the bottom margin, minus the view. For example, 6 × 505.25 − 8 + 8 − 800 = 2231.5.
double scrollEnd(const PageColumn &column, double viewHeight) {
    return column.pageCount * (column.cellHeight + column.spacing) - column.spacing + column.bottomMargin -
           viewHeight;
}
} // namespace

void TstHighlightRules::pageInView_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<double>("cell");
    QTest::addColumn<double>("viewHeight");
    QTest::addColumn<double>("contentY"); // -1: the end of the column
    QTest::addColumn<int>("page");
    // 16:9 pages 884 px wide in a 900 x 900 window: the view is 800 high.
    QTest::addRow("wide pages, start") << 6 << 497.25 << 800.0 << -8.0 << 1;
    // For a view at 1300–2100, page 3 spans 1010.5–1507.75 and shows 207.75 px. Page 4 spans
    // 1515.75–2013 and shows all 497.25 px.
    QTest::addRow("wide pages, end") << 6 << 497.25 << 800.0 << -1.0 << 6;
    QTest::addRow("wide pages, more of page 4 than 3") << 6 << 497.25 << 800.0 << 1300.0 << 4;
    // The view 50–850 shows 450 px of page 1 (0–500) against 342 px of page 2 (508–1008).
    QTest::addRow("more of page 1 than of page 2") << 3 << 500.0 << 800.0 << 50.0 << 1;
    // The view 150–950 shows 350 px of page 1 against 442 px of page 2.
    QTest::addRow("less of page 1 than of page 2") << 3 << 500.0 << 800.0 << 150.0 << 2;
    // Three whole pages in view: the one nearest the line (moving down with the scroll) wins.
    QTest::addRow("whole pages, middle") << 10 << 100.0 << 350.0 << 300.0 << 5;
    QTest::addRow("whole pages, end") << 10 << 100.0 << 350.0 << -1.0 << 10;
    // At 1900–2700, page 1 (0–2000) shows 100 px and page 2 (2008–4008) shows 692 px.
    QTest::addRow("zoomed page taller than the view") << 3 << 2000.0 << 800.0 << 1900.0 << 2;
    // Degenerate columns, with no pages or a zero-height view, still answer page 1 rather than 0.
    QTest::addRow("no pages yet") << 0 << 500.0 << 800.0 << 0.0 << 1;
    QTest::addRow("view not laid out") << 6 << 500.0 << 0.0 << 0.0 << 1;
}

void TstHighlightRules::pageInView() {
    QFETCH(int, pages);
    QFETCH(double, cell);
    QFETCH(double, viewHeight);
    QFETCH(double, contentY);
    QFETCH(int, page);
    const PageColumn column = columnOf(pages, cell);
    QCOMPARE(pageMostInView(column, contentY == -1 ? scrollEnd(column, viewHeight) : contentY, viewHeight),
             page);
}

// Scrolled to the end, the last page is the current one and scrolled to the start the first,
// whatever the page's shape and the view's height.
void TstHighlightRules::lastPageIsReachableInEveryViewSize() {
    // The cells range from pages much shorter than the view to pages far taller than it. The view
    // heights step by 37 px from 150 to just under 2400.
    for (const double cell : {120.0, 497.25, 1131.0, 3000.0}) {
        for (double viewHeight = 150; viewHeight < 2400; viewHeight += 37) {
            const PageColumn column = columnOf(6, cell);
            // When scrollEnd is at or below -topMargin, the start and the end are the same
            // position. Such cases are skipped because the column cannot scroll.
            if (scrollEnd(column, viewHeight) <= -column.topMargin) {
                continue; // the whole column fits: nothing scrolls
            }
            QCOMPARE(pageMostInView(column, scrollEnd(column, viewHeight), viewHeight), 6);
            QCOMPARE(pageMostInView(column, -column.topMargin, viewHeight), 1);
        }
    }
}

void TstHighlightRules::panelRows() {
    // 4 MiB is written as "4.0 МБ", and the row converts back to an equal Attachment.
    Attachment pdf{"1", "card", "u/x.pdf", "Книга.pdf", 4 * 1024 * 1024, "application/pdf"};
    QVariantMap row = attachmentRow(pdf);
    QCOMPARE(row.value(u"thumbnail"_s).toString(), u"pdf"_s);
    QCOMPARE(row.value(u"sizeText"_s).toString(), u"4.0 МБ"_s);
    QCOMPARE(attachmentFromRow(row), pdf);
    // Over 5 MiB: the icon tile.
    pdf.size = 6 * 1000 * 1000;
    QCOMPARE(attachmentRow(pdf).value(u"thumbnail"_s).toString(), u"icon"_s);
    // No size counts as 0; no MIME stays none through the row.
    Attachment bare{"2", "card", "u/y", "scan.pdf", std::nullopt, std::nullopt};
    row = attachmentRow(bare);
    QCOMPARE(row.value(u"thumbnail"_s).toString(), u"pdf"_s);
    // A missing size gives an empty size text, while the pdf thumbnail is still chosen as for a
    // size of 0.
    QCOMPARE(row.value(u"sizeText"_s).toString(), QString());
    QCOMPARE(attachmentFromRow(row), bare);
    const Attachment zip{"3", "card", "u/z.zip", "a.zip", 10, "application/zip"};
    QCOMPARE(attachmentRow(zip).value(u"canOpenInApp"_s).toBool(), false);
    QCOMPARE(attachmentRow(zip).value(u"icon"_s).toString(), u"folder_zip"_s);
    // Only 10 bytes, yet the zip still gets the icon tile, so the thumbnail depends on the file
    // type as well as the size.
    QCOMPARE(attachmentRow(zip).value(u"thumbnail"_s).toString(), u"icon"_s);
}

void TstHighlightRules::openingWay_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<bool>("inApp");
    // An empty mime stands for none stored.
    QTest::addRow("pdf") << u"Книга.pdf"_s << u"application/pdf"_s << true;
    QTest::addRow("picture by extension only") << u"photo.PNG"_s << QString() << true;
    QTest::addRow("fb2") << u"book.fb2"_s << u"application/x-fictionbook+xml"_s << true;
    QTest::addRow("markdown") << u"notes.md"_s << u"text/markdown"_s << true;
    QTest::addRow("json") << u"data.json"_s << u"application/json"_s << true;
    QTest::addRow("csv") << u"table.csv"_s << u"text/csv"_s << true;
    QTest::addRow("text") << u"readme.txt"_s << u"text/plain"_s << true;
    QTest::addRow("zip") << u"archive.zip"_s << u"application/zip"_s << false;
    QTest::addRow("word document")
        << u"report.docx"_s << u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s
        << false;
    QTest::addRow("epub") << u"book.epub"_s << u"application/epub+zip"_s << false;
    QTest::addRow("no extension, no mime") << u"README"_s << QString() << false;
    QTest::addRow("a picture by mime only") << u"scan"_s << u"image/jpeg"_s << true;
    QTest::addRow("a text mime") << u"server"_s << u"text/x-log"_s << true;
}

void TstHighlightRules::openingWay() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(bool, inApp);
    Attachment attachment{"1", "card", "u/f", name.toStdString(), 10, std::nullopt};
    // An empty mime leaves attachment.mime as nullopt, so those rows test the decision by name or
    // extension alone.
    if (!mime.isEmpty()) {
        attachment.mime = mime.toStdString();
    }
    QCOMPARE(attachmentOpeningOf(attachment) == AttachmentOpening::InApp, inApp);
    // The rows the views hold carry the same answer, and the way is decided again from a row.
    const QVariantMap row = attachmentRow(attachment);
    QCOMPARE(row.value(u"canOpenInApp"_s).toBool(), inApp);
    // Rebuilding the attachment from its row must give the same way of opening, so the decision
    // survives the round trip through the view's row.
    QCOMPARE(attachmentOpeningOf(attachmentFromRow(row)) == AttachmentOpening::InApp, inApp);
}

QTEST_GUILESS_MAIN(TstHighlightRules)
#include "tst_highlight_rules.moc"
