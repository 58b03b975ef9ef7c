// The preview refresh's rules and batches: which cards are refreshed, which fields a page fills,
// batches of four with cancel between them, and that a failing card does not stop the run.

#include "cards/core/preview/preview_refresh.h"
#include "data/retry/network_retry.h"
#include "support/run_to_end.h"

#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavrin;
using tavrin::test::runToEnd;

namespace {

// The id is the title, or the address when the title is empty, so the write hooks below can tell
// the cards apart by id.
Card card(std::string url, std::string title, std::optional<std::string> cover = std::nullopt,
          std::optional<std::string> favicon = std::nullopt,
          std::optional<std::string> excerpt = std::nullopt) {
    Card result;
    result.id = title.empty() ? url : title;
    result.url = std::move(url);
    result.title = std::move(title);
    result.coverImageUrl = std::move(cover);
    result.faviconUrl = std::move(favicon);
    result.excerpt = std::move(excerpt);
    return result;
}

PageMetadata page(QString title, QString image, QString favicon, QString description) {
    PageMetadata metadata;
    metadata.title = std::move(title);
    metadata.image = std::move(image);
    metadata.favicon = std::move(favicon);
    metadata.description = std::move(description);
    return metadata;
}

// Only the fields that are set are listed, in a fixed order, so comparing the text checks both
// which fields are filled and their values.
QString describe(const PreviewFields &fields) {
    QStringList parts;
    const auto add = [&parts](const char *name, const std::optional<std::string> &value) {
        if (value) {
            parts.append(QString::fromLatin1(name) + u'=' + QString::fromStdString(*value));
        }
    };
    add("title", fields.title);
    add("cover", fields.coverImageUrl);
    add("favicon", fields.faviconUrl);
    add("excerpt", fields.excerpt);
    return parts.join(u' ');
}

// A fetch that answers after a short wait, so that the cards of a batch overlap.
QCoro::Task<PageMetadata> slowPage(std::shared_ptr<QStringList> fetched, QString url) {
    fetched->append(url);
    co_await sleepPrecisely(20ms);
    if (url.contains(u"fails"_s)) {
        throw std::runtime_error("unreachable");
    }
    co_return page(u"Title"_s, u"https://img.test/c.png"_s, u"https://img.test/f.ico"_s, u"About"_s);
}

} // namespace

class TstPreviewRefresh : public QObject {
    Q_OBJECT

private slots:
    void candidates_data();
    void candidates();
    void fieldsFromThePage_data();
    void fieldsFromThePage();
    void cardPageKeepsFieldsANewPageLacks();
    void batchesOfFourWithCancel();
    void failingCardsCountAsDoneAndUnchanged();
};

// A card is refreshed when its title equals its address or it lacks cover and favicon. The last
// four rows show that cards without an address, stored files, and file: or javascript: addresses
// are left out even when incomplete.
void TstPreviewRefresh::candidates_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("complete"); // cover and favicon present
    QTest::addColumn<bool>("expected");

    QTest::addRow("title is the address") << u"https://a.test/x"_s << u"https://a.test/x"_s << true << true;
    QTest::addRow("no cover or favicon") << u"https://a.test/x"_s << u"Своё"_s << false << true;
    QTest::addRow("complete") << u"https://a.test/x"_s << u"Своё"_s << true << false;
    QTest::addRow("no address") << QString() << QString() << false << false;
    QTest::addRow("a stored file") << u"bookmark-files/u/report.pdf"_s << u"report.pdf"_s << false << false;
    QTest::addRow("file address") << u"file:///home/u/a.html"_s << u"a"_s << false << false;
    QTest::addRow("javascript") << u"javascript:alert(1)"_s << u"a"_s << false << false;
}

void TstPreviewRefresh::candidates() {
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(bool, complete);
    QFETCH(bool, expected);
    // "c" and "f" stand in as cover and favicon to make a card complete.
    const Card subject = complete ? card(url.toStdString(), title.toStdString(), "c", "f")
                                  : card(url.toStdString(), title.toStdString());
    QCOMPARE(needsPreviewRefresh(subject), expected);
}

void TstPreviewRefresh::fieldsFromThePage_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cover");
    QTest::addColumn<QString>("excerpt");
    QTest::addColumn<QString>("pageTitle");
    QTest::addColumn<QString>("expected");

    // A title that equals the address is replaced by the trimmed page title, and every missing
    // field is filled.
    QTest::addRow("placeholder title and nothing else")
        << u"https://a.test/"_s << QString() << QString() << u"  Page  "_s
        << u"title=Page cover=https://img.test/c.png favicon=https://img.test/f.ico excerpt=About"_s;
    // A typed title is never overwritten by the page title.
    QTest::addRow("typed title stays")
        << u"Мой заголовок"_s << QString() << QString() << u"Page"_s
        << u"cover=https://img.test/c.png favicon=https://img.test/f.ico excerpt=About"_s;
    QTest::addRow("existing cover and excerpt stay") << u"Мой"_s << u"https://mine.test/c.png"_s << u"Моё"_s
                                                     << u"Page"_s << u"favicon=https://img.test/f.ico"_s;
    // An empty string in a card field counts the same as an absent field.
    QTest::addRow("empty cover counts as missing")
        << u"Мой"_s << u""_s << u"Моё"_s << u"Page"_s
        << u"cover=https://img.test/c.png favicon=https://img.test/f.ico"_s;
    // A whitespace-only page title is not used even though the card's title is empty; the card's
    // own cover and excerpt stay.
    QTest::addRow("blank page title is not used")
        << u""_s << u"c"_s << u"e"_s << u"   "_s << u"favicon=https://img.test/f.ico"_s;
}

void TstPreviewRefresh::fieldsFromThePage() {
    QFETCH(QString, title);
    QFETCH(QString, cover);
    QFETCH(QString, excerpt);
    QFETCH(QString, pageTitle);
    QFETCH(QString, expected);
    Card subject = card("https://a.test/", title.toStdString());
    // A null QString leaves the field unset, while an empty one sets it to "", which the "empty
    // cover" row relies on.
    if (!cover.isNull()) {
        subject.coverImageUrl = cover.toStdString();
    }
    if (!excerpt.isNull()) {
        subject.excerpt = excerpt.toStdString();
    }
    const PageMetadata fetched =
        page(pageTitle, u" https://img.test/c.png "_s, u"https://img.test/f.ico"_s, u"About"_s);
    QCOMPARE(describe(previewFieldsFor(subject, fetched)), expected);
}

void TstPreviewRefresh::cardPageKeepsFieldsANewPageLacks() {
    const Card subject = card("https://a.test/", "t", "https://old.test/c.png", "https://old.test/f.ico");
    // The update keeps the card's stored cover and favicon when the page offers none, and replaces
    // only what the new page supplies.
    const CardPreviewUpdate kept = cardPreviewUpdate(subject, page({}, {}, {}, {}));
    QCOMPARE(kept.coverImageUrl.value_or(""), std::string("https://old.test/c.png"));
    QCOMPARE(kept.faviconUrl.value_or(""), std::string("https://old.test/f.ico"));
    const CardPreviewUpdate replaced =
        cardPreviewUpdate(subject, page({}, u"https://new.test/c.png"_s, {}, {}));
    QCOMPARE(replaced.coverImageUrl.value_or(""), std::string("https://new.test/c.png"));
    QCOMPARE(replaced.faviconUrl.value_or(""), std::string("https://old.test/f.ico"));
}

// Ten candidates (and a complete card and a file card that are skipped): batches of 4, 4 and 2.
// Cancelling during the second batch lets it finish and starts no third.
void TstPreviewRefresh::batchesOfFourWithCancel() {
    // The complete card and the stored-file card are not candidates, so the progress total counts
    // only the ten below.
    std::vector<Card> cards{card("https://done.test/", "Готово", "c", "f"),
                            card("bookmark-files/u/a.pdf", "a.pdf")};
    for (int i = 0; i < 10; ++i) {
        const std::string url = "https://p" + std::to_string(i) + ".test/";
        cards.push_back(card(url, url));
    }
    // These are shared so that each fetch or write coroutine holds the list it appends to.
    auto fetched = std::make_shared<QStringList>();
    auto written = std::make_shared<std::vector<std::string>>();
    bool cancel = false;
    QList<QPair<int, int>> progress;
    int inFlightAtCancel = -1;
    PreviewRefreshHooks hooks;
    hooks.fetch = [fetched](QString url) { return slowPage(fetched, std::move(url)); };
    hooks.write = [written](std::string id, PreviewFields) -> QCoro::Task<> {
        written->push_back(std::move(id));
        co_return;
    };
    // Cancel is raised from the progress hook once five cards are done, which falls inside the
    // second batch.
    hooks.cancelled = [&cancel] { return cancel; };
    hooks.progress = [&](int done, int total) {
        progress.append({done, total});
        if (done == 5) {
            cancel = true;
            // At that moment eight fetches have started and five have been reported, so three are
            // still running.
            inFlightAtCancel = static_cast<int>(fetched->size()) - done;
        }
    };
    const auto changed = runToEnd(refreshPreviewsInBatches(cards, hooks));
    QVERIFY2(changed.value, changed.error.c_str());
    // Only the two batches of four run, so eight cards change and are written, and progress stops
    // at 8 of 10.
    QCOMPARE(*changed.value, 8);
    QCOMPARE(fetched->size(), qsizetype(8));
    QCOMPARE(written->size(), std::size_t(8));
    QCOMPARE(inFlightAtCancel, 3); // the rest of the second batch
    QCOMPARE(progress.last(), (QPair<int, int>(8, 10)));
}

void TstPreviewRefresh::failingCardsCountAsDoneAndUnchanged() {
    // The first card fails in its fetch and the third in its write; only the middle one succeeds.
    const std::vector<Card> cards{card("https://fails.test/", "https://fails.test/"),
                                  card("https://ok.test/", "https://ok.test/"),
                                  card("https://write-fails.test/", "https://write-fails.test/")};
    auto fetched = std::make_shared<QStringList>();
    QList<QPair<int, int>> progress;
    PreviewRefreshHooks hooks;
    hooks.fetch = [fetched](QString url) { return slowPage(fetched, std::move(url)); };
    hooks.write = [](std::string id, PreviewFields) -> QCoro::Task<> {
        if (id.find("write-fails") != std::string::npos) {
            // A failing write is thrown as an exception, the same way as a failing fetch.
            throw std::runtime_error("Failed to update preview: refused by the row rules");
        }
        co_return;
    };
    hooks.progress = [&](int done, int total) { progress.append({done, total}); };
    const auto changed = runToEnd(refreshPreviewsInBatches(cards, hooks));
    QVERIFY2(changed.value, changed.error.c_str());
    // Only the middle card counts as changed, yet progress still reports all three cards, ending
    // at 3 of 3.
    QCOMPARE(*changed.value, 1);
    QCOMPARE(progress.size(), qsizetype(3));
    QCOMPARE(progress.last(), (QPair<int, int>(3, 3)));
}

QTEST_GUILESS_MAIN(TstPreviewRefresh)
#include "tst_preview_refresh.moc"
