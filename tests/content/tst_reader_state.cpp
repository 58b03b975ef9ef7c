// The reader's and the saved copy's state without a backend: what they show from the copy they
// were given, and that the reader's look survives a change of content; pictures without a size
// keep their own up to the column.

#include "content/core/reader_page_state.h"
#include "content/core/rich_text_image_fit.h"
#include "content/core/saved_copy_page_state.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace Qt::StringLiterals;
using tavrin::Card;
using tavrin::ReaderPageState;
using tavrin::SavedCopyPageState;

namespace {

// A card whose archive holds a relative link, a 2000×1000 picture and a script, so one fetch
// checks three things: links resolved against the card's address, picture scaling and script
// removal.
Card archivedCard() {
    Card card;
    card.id = "c1";
    card.url = "https://example.com/post";
    card.title = "Заголовок";
    card.domain = "example.com";
    card.cachedHtml =
        "<p>Текст <a href=\"/next\">дальше</a></p><img src=\"/big.jpg\" width=\"2000\" height=\"1000\">"
        "<script>alert(1)</script>";
    return card;
}

} // namespace

// Checks ReaderPageState and SavedCopyPageState built without a scope and fed through setCardId,
// applyFetched, setCard and setContentWidth, and fitRichTextImages on a bare QTextDocument.
class TstReaderState : public QObject {
    Q_OBJECT

private slots:
    void readerWithoutScopeSaysSoInsteadOfSpinning();
    void readerShowsTheFetchedCopy();
    void readerWithoutSavedText();
    void readerSettingsSurviveNewContent();
    void savedCopy_data();
    void savedCopy();
    void savedCopyScalesPicturesOnceTheWidthSettles();
    void picturesWithoutSizeKeepTheirOwnUpToTheColumn();
};

// Without a scope, setCardId cannot load and fails at once with a load-failure text. A later
// applyFetched with no card stays Failed but switches to the not-found text, so the two causes are
// told apart.
void TstReaderState::readerWithoutScopeSaysSoInsteadOfSpinning() {
    ReaderPageState state;
    state.setCardId(u"missing"_s);
    QCOMPARE(state.status(), ReaderPageState::Failed);
    QCOMPARE(state.errorText(), u"Не удалось загрузить карточку"_s);

    state.applyFetched(std::nullopt, nullptr);
    QCOMPARE(state.status(), ReaderPageState::Failed);
    QCOMPARE(state.errorText(), u"Карточка не найдена"_s);
}

void TstReaderState::readerShowsTheFetchedCopy() {
    ReaderPageState state;
    state.setCardId(u"c1"_s);
    state.setContentWidth(600);
    // nullptr is passed where a scope would go. The width is set before the card, so the first
    // article already has its pictures fitted.
    state.applyFetched(archivedCard(), nullptr);
    QCOMPARE(state.status(), ReaderPageState::Ready);
    QCOMPARE(state.contentStatus(), ReaderPageState::Article);
    QCOMPARE(state.title(), u"Заголовок"_s);
    QCOMPARE(state.domainText(), u"example.com"_s);
    const QString html = state.articleHtml();
    QVERIFY2(html.startsWith(u"<style>"_s), qPrintable(html));
    QVERIFY(html.contains(u"<a href=\"https://example.com/next\">"_s));
    QVERIFY2(html.contains(u"<img src=\"https://example.com/big.jpg\" width=\"600\" height=\"300\">"_s),
             qPrintable(html));
    QVERIFY(!html.contains(u"alert"_s));

    // A narrower column scales the pictures again, once the width has settled.
    QSignalSpy article(&state, &ReaderPageState::articleChanged);
    // Two widths in a row must raise no signal at once. Only after the wait does a single
    // articleChanged come, and it carries the last width: 320 gives 320×160.
    state.setContentWidth(500);
    state.setContentWidth(320);
    QCOMPARE(article.size(), 0);
    QVERIFY(article.wait(2000));
    QCOMPARE(article.size(), 1);
    QVERIFY(state.articleHtml().contains(u"width=\"320\" height=\"160\""_s));
}

void TstReaderState::readerWithoutSavedText() {
    ReaderPageState state;
    state.setCardId(u"c1"_s);
    Card card = archivedCard();
    // An archive of spaces with no full text counts as no text. The page is still Ready, but its
    // content status is NoText and the article is empty.
    card.cachedHtml = "   ";
    card.fullText.reset();
    card.domain.reset();
    state.applyFetched(card, nullptr);
    QCOMPARE(state.status(), ReaderPageState::Ready);
    QCOMPARE(state.contentStatus(), ReaderPageState::NoText);
    // Without a domain the address stands in for it.
    QCOMPARE(state.domainText(), u"https://example.com/post"_s);
    QVERIFY(state.articleHtml().isEmpty());
}

void TstReaderState::readerSettingsSurviveNewContent() {
    ReaderPageState state;
    QVERIFY(!state.dark());
    QCOMPARE(state.fontSize(), 18.0);
    state.setCardId(u"c1"_s);
    QSignalSpy settings(&state, &ReaderPageState::settingsChanged);
    // The theme toggle and the size 24 each raise settingsChanged. 23 is not an offered size and
    // is ignored, hence a count of 2.
    state.toggleTheme();
    state.setFontSize(24);
    state.setFontSize(23); // not offered
    QCOMPARE(settings.size(), 2);
    // Fetching a card after the changes must not reset them. The dark theme and size 24 carry
    // over, with the title at 32, the domain line at 20 and the dark link colour in the article
    // style.
    state.applyFetched(archivedCard(), nullptr);
    QVERIFY(state.dark());
    QCOMPARE(state.fontSize(), 24.0);
    QCOMPARE(state.titleFontSize(), 32.0);
    QCOMPARE(state.domainFontSize(), 20.0);
    QCOMPARE(state.backgroundColor(), QColor(0x1A, 0x1A, 0x2E));
    QVERIFY(state.articleHtml().contains(u"font-size: 24px"_s));
    QVERIFY(state.articleHtml().contains(u"a { color: #6db3f2; }"_s));
    QCOMPARE(ReaderPageState::fontSizeLabel(24), u"24 px"_s);
}

// Each row gives the card map for setCard, the expected status as an int, the bar title, the
// heading and how many text blocks are built. HTML copies build no blocks.
void TstReaderState::savedCopy_data() {
    QTest::addColumn<QVariantMap>("card");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("barTitle");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("blocks");

    const QString url = u"https://gone.test/page"_s;
    QTest::addRow("html copy") << QVariantMap{{u"id"_s, u""_s},
                                              {u"title"_s, u"Страница"_s},
                                              {u"url"_s, url},
                                              {u"cached_html"_s, u"<p>Копия</p>"_s}}
                               << int(SavedCopyPageState::Html) << u"Страница"_s << u"Страница"_s << 0;
    // Markdown-style headings become blocks that keep their level: # gives 1, ### gives 3 and a
    // plain paragraph 0.
    QTest::addRow("text copy as blocks")
        << QVariantMap{{u"title"_s, u"Т"_s},
                       {u"url"_s, url},
                       {u"full_text"_s, u"# Большой\n\n### Средний\n\nАбзац"_s}}
        << int(SavedCopyPageState::Text) << u"Т"_s << u"Т"_s << 3;
    QTest::addRow("no title: placeholder in the bar, address as heading")
        << QVariantMap{{u"url"_s, url}, {u"cached_html"_s, u"<p>x</p>"_s}} << int(SavedCopyPageState::Html)
        << u"Сохранённая копия"_s << url << 0;
    // An archive of spaces alone counts as nothing saved, while the title still fills both the bar
    // and the heading.
    QTest::addRow("nothing saved") << QVariantMap{{u"title"_s, u"Т"_s},
                                                  {u"url"_s, url},
                                                  {u"cached_html"_s, u"  "_s}}
                                   << int(SavedCopyPageState::Empty) << u"Т"_s << u"Т"_s << 0;
}

void TstReaderState::savedCopy() {
    QFETCH(QVariantMap, card);
    QFETCH(int, status);
    QFETCH(QString, barTitle);
    QFETCH(QString, heading);
    QFETCH(int, blocks);
    SavedCopyPageState state;
    // Without a scope the read gives nothing and the given card is shown.
    state.setCard(card);
    QCOMPARE(int(state.status()), status);
    QCOMPARE(state.barTitle(), barTitle);
    QCOMPARE(state.heading(), heading);
    QCOMPARE(state.blocks().size(), blocks);
    // Only the text row has blocks. Their levels, and the paragraph's text, are checked in order.
    if (blocks == 3) {
        QCOMPARE(state.blocks().at(0).toMap().value(u"level"_s).toInt(), 1);
        QCOMPARE(state.blocks().at(1).toMap().value(u"level"_s).toInt(), 3);
        QCOMPARE(state.blocks().at(2).toMap().value(u"level"_s).toInt(), 0);
        QCOMPARE(state.blocks().at(2).toMap().value(u"text"_s).toString(), u"Абзац"_s);
    }
}

void TstReaderState::savedCopyScalesPicturesOnceTheWidthSettles() {
    SavedCopyPageState state;
    state.setContentWidth(600);
    // The picture's width and height are unquoted attributes here, yet they are still read:
    // 1200×600 in a 600 column becomes 600×300.
    state.setCard({{u"id"_s, u"c1"_s},
                   {u"url"_s, u"https://example.com/post"_s},
                   {u"cached_html"_s,
                    u"<p>Текст</p><img src=\"https://example.com/big.jpg\" width=1200 height=600>"_s}});
    QCOMPARE(state.status(), SavedCopyPageState::Html);
    QVERIFY2(state.html().contains(u"width=\"600\" height=\"300\""_s), qPrintable(state.html()));
    // A window being resized: nothing is reduced again until the width stays.
    QSignalSpy changed(&state, &SavedCopyPageState::changed);
    // Five widths set in quick succession, as during a resize, must collapse into one change that
    // carries the last width.
    for (const int width : {580, 540, 500, 420, 320}) {
        state.setContentWidth(width);
    }
    QCOMPARE(changed.size(), 0);
    QVERIFY(changed.wait(2000));
    QCOMPARE(changed.size(), 1);
    QVERIFY2(state.html().contains(u"width=\"320\" height=\"160\""_s), qPrintable(state.html()));
}

namespace {

// The drawn size of each picture of `document` by its address.
QMap<QString, QSize> pictureSizes(const QTextDocument &document) {
    // Walks every fragment of every block. A picture without a width or height reads as 0 and
    // rounds to 0. If two pictures share an address, only the last one's size is kept.
    QMap<QString, QSize> sizes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                sizes.insert(image.name(), QSize(qRound(image.width()), qRound(image.height())));
            }
        }
    }
    return sizes;
}

} // namespace

void TstReaderState::picturesWithoutSizeKeepTheirOwnUpToTheColumn() {
    QTextDocument document;
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QImage photo(2000, 1000, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    // The resources are added before setHtml, so the icon and the photo resolve to real images;
    // sized.jpg and late.jpg have none.
    document.addResource(QTextDocument::ImageResource, QUrl(u"https://x.test/icon.png"_s), icon);
    document.addResource(QTextDocument::ImageResource, QUrl(u"https://x.test/photo.jpg"_s), photo);
    document.setHtml(u"<p>Текст <img src=\"https://x.test/icon.png\"> смайлик</p>"
                     "<p><img src=\"https://x.test/photo.jpg\"></p>"
                     "<p><img src=\"https://x.test/sized.jpg\" width=\"300\" height=\"100\"></p>"
                     "<p><img src=\"https://x.test/late.jpg\"></p>"_s);

    // fitRichTextImages returns how many pictures it changed, here 2. The icon gets its own 24×24
    // and the 2000×1000 photo is cut to 720×360. sized.jpg keeps the page's size, and late.jpg,
    // with no image yet, is skipped. A second pass at the same width changes nothing.
    QCOMPARE(tavrin::fitRichTextImages(document, 720), 2);
    QMap<QString, QSize> sizes = pictureSizes(document);
    QCOMPARE(sizes.value(u"https://x.test/icon.png"_s), QSize(24, 24));
    QCOMPARE(sizes.value(u"https://x.test/photo.jpg"_s), QSize(720, 360));
    QCOMPARE(sizes.value(u"https://x.test/sized.jpg"_s), QSize(300, 100)); // the page's size stays
    QCOMPARE(sizes.value(u"https://x.test/late.jpg"_s), QSize(0, 0));      // not loaded yet: left for later
    QCOMPARE(tavrin::fitRichTextImages(document, 720), 0);

    // A narrower column: the photo is fitted again from its own size, the icon stays.
    QCOMPARE(tavrin::fitRichTextImages(document, 320), 1);
    sizes = pictureSizes(document);
    QCOMPARE(sizes.value(u"https://x.test/icon.png"_s), QSize(24, 24));
    QCOMPARE(sizes.value(u"https://x.test/photo.jpg"_s), QSize(320, 160));
    // Wider again: back up to the photo's own width at most.
    QCOMPARE(tavrin::fitRichTextImages(document, 4000), 1);
    QCOMPARE(pictureSizes(document).value(u"https://x.test/photo.jpg"_s), QSize(2000, 1000));
}

QTEST_MAIN(TstReaderState)
#include "tst_reader_state.moc"
