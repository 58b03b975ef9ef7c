// The card repository's reads against the local backend: every list filter and sort order on a
// seeded account, paging, reading one card, and the counts.

#include "data/cards/card_repository.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

// Registers CardFilter with Qt's meta-type system, which QTest::addColumn<CardFilter> and QFETCH
// need before a filter can travel as a test data column.
Q_DECLARE_METATYPE(tavrin::CardFilter)

namespace {

// Joins the titles with single spaces in list order, so one string comparison checks both which
// cards came back and in what order; no cards gives an empty string, which is what the QString()
// rows of filtersAndOrders_data expect.
QString titlesOf(const std::vector<Card> &cards) {
    QStringList titles;
    for (const Card &card : cards) {
        titles.append(QString::fromStdString(card.title));
    }
    return titles.join(u' ');
}

} // namespace

class TstCardReadsE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void filtersAndOrders_data();
    void filtersAndOrders();
    void pages_data();
    void pages();
    void oneCard();
    void counts();
    void countsOfAnEmptyAccount();

private:
    LocalBackend m_backend;
    // Seeded once by initTestCase and only read by this class's tests, so every row of the list,
    // count and single-card tests sees the same seven cards.
    std::unique_ptr<TestAccount> m_account;
    // Created lazily by pages() and kept across its data rows, so the 120 cards are inserted only
    // once for all of them.
    std::unique_ptr<TestAccount> m_paged; // 120 cards
    // Built over m_account's client; pages() and countsOfAnEmptyAccount build their own
    // repositories over other accounts.
    std::unique_ptr<CardRepository> m_repository;
    std::string m_collectionX;
    std::string m_collectionY;
    // Id of the trashed card "golf", read back by oneCard.
    std::string m_trashedId;
};

// Six live cards and a trashed one. The index orders the creation times (0 is the newest); the
// titles and hosts are chosen so that every order differs from the others.
void TstCardReadsE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_account = TestAccount::create(m_backend, u"reads"_s);
    m_repository = std::make_unique<CardRepository>(m_account->client());
    m_collectionX = m_account->insertCollection("X");
    m_collectionY = m_account->insertCollection("Y");
    // cardRow fixes the title and, through the index, the creation time; the lambda overrides the
    // fields the filters look at. A null collection makes the card unsorted.
    const auto row = [](int index, const char *title, const char *url, const char *type, Json tags,
                        bool favorite, Json collection) {
        Json card = cardRow(index, title);
        card["url"] = url;
        card["type"] = type;
        card["tags"] = std::move(tags);
        card["is_favorite"] = favorite;
        card["collection_id"] = std::move(collection);
        return card;
    };
    Json rows = Json::array();
    rows.push_back(
        row(0, "delta", "https://b.test/0", "link", Json::array({"a b", "x"}), true, m_collectionX));
    // The empty URL gives bravo no domain, which is why it comes last in both domain orders.
    rows.push_back(row(1, "bravo", "", "note", Json::array({"say \"hi\""}), false, nullptr));
    rows.push_back(row(2, "foxtrot", "https://d.test/2", "video", Json::array({"back\\slash", "x"}), true,
                       m_collectionY));
    rows.push_back(row(3, "alpha", "https://a.test/3", "article", Json::array(), false, m_collectionX));
    rows.push_back(row(4, "echo", "https://f.test/4", "note", Json::array({"x"}), true, m_collectionX));
    rows.push_back(row(5, "charlie", "https://c.test/5", "link", Json::array({"чтение"}), false, nullptr));
    // Golf is a favourite, tagged "x" and in collection X, so it would show up in several filters
    // below, and in the counts, if trashed cards were not left out.
    Json trashed = row(6, "golf", "https://g.test/6", "link", Json::array({"x"}), true, m_collectionX);
    trashed["deleted_at"] = seededCreatedAt(0);
    trashed["full_text"] = "archived text";
    rows.push_back(trashed);
    // The last id returned is taken as that of the last row pushed, the trashed card.
    m_trashedId = m_account->insertCards(rows).back();
}

void TstCardReadsE2e::cleanupTestCase() {
    // The repository goes first, before the account whose client it was built from.
    m_repository.reset();
    m_account.reset();
    m_paged.reset();
}

void TstCardReadsE2e::filtersAndOrders_data() {
    QTest::addColumn<CardFilter>("filter");
    QTest::addColumn<QString>("titles");
    // Wraps the list in an optional so that an empty list is still a filter value, distinct from
    // no tag filter (see "empty tag list").
    const auto tags = [](std::vector<std::string> list) {
        return std::optional<std::vector<std::string>>(list);
    };
    const std::string x = m_collectionX;
    // The expected order is the seed index order, 0 to 5, because index 0 is the newest.
    QTest::addRow("default: live cards, newest first")
        << CardFilter{} << u"delta bravo foxtrot alpha echo charlie"_s;
    QTest::addRow("one collection") << CardFilter{.collectionId = x} << u"delta alpha echo"_s;
    QTest::addRow("unsorted") << CardFilter{.unsortedOnly = true} << u"bravo charlie"_s;
    // Unsorted means no collection, so asking for one collection as well leaves no card.
    QTest::addRow("collection and unsorted match nothing")
        << CardFilter{.collectionId = x, .unsortedOnly = true} << QString();
    QTest::addRow("favourites") << CardFilter{.isFavorite = true} << u"delta foxtrot echo"_s;
    QTest::addRow("not favourites") << CardFilter{.isFavorite = false} << u"bravo alpha charlie"_s;
    QTest::addRow("one tag") << CardFilter{.tags = tags({"x"})} << u"delta foxtrot echo"_s;
    QTest::addRow("every tag must be there") << CardFilter{.tags = tags({"x", "a b"})} << u"delta"_s;
    QTest::addRow("tag with a quote") << CardFilter{.tags = tags({"say \"hi\""})} << u"bravo"_s;
    QTest::addRow("tag with a backslash") << CardFilter{.tags = tags({"back\\slash"})} << u"foxtrot"_s;
    QTest::addRow("cyrillic tag") << CardFilter{.tags = tags({"чтение"})} << u"charlie"_s;
    // An empty tag list restricts nothing: all six live cards come back, as with the default
    // filter.
    QTest::addRow("empty tag list") << CardFilter{.tags = tags({})}
                                    << u"delta bravo foxtrot alpha echo charlie"_s;
    QTest::addRow("notes") << CardFilter{.type = BookmarkType::note} << u"bravo echo"_s;
    QTest::addRow("links: notes excluded")
        << CardFilter{.excludeNotes = true} << u"delta foxtrot alpha charlie"_s;
    // Asking for notes while excluding notes is contradictory, so the result is empty.
    QTest::addRow("notes and no notes")
        << CardFilter{.type = BookmarkType::note, .excludeNotes = true} << QString();
    QTest::addRow("title ascending") << CardFilter{.sortField = SortField::title,
                                                   .sortDirection = SortDirection::asc}
                                     << u"alpha bravo charlie delta echo foxtrot"_s;
    // The default order reversed: indices 5, 4, 3, 2, 1, 0.
    QTest::addRow("oldest first") << CardFilter{.sortDirection = SortDirection::asc}
                                  << u"charlie echo alpha foxtrot bravo delta"_s;
    // Hosts f, d, c, b, a descending give echo, foxtrot, charlie, delta, alpha; bravo has no
    // domain and goes last.
    QTest::addRow("domain descending, no domain last")
        << CardFilter{.sortField = SortField::domain} << u"echo foxtrot charlie delta alpha bravo"_s;
    // Hosts a, b, c, d, f ascending give alpha, delta, charlie, foxtrot, echo; bravo still goes
    // last rather than first.
    QTest::addRow("domain ascending, no domain last")
        << CardFilter{.sortField = SortField::domain, .sortDirection = SortDirection::asc}
        << u"alpha delta charlie foxtrot echo bravo"_s;
    // In X and favourite are delta and echo, both tagged "x"; echo is a note and is dropped,
    // leaving delta.
    QTest::addRow("collection, favourites and a tag")
        << CardFilter{.collectionId = x, .isFavorite = true, .tags = tags({"x"}), .excludeNotes = true}
        << u"delta"_s;
}

void TstCardReadsE2e::filtersAndOrders() {
    QFETCH(CardFilter, filter);
    QFETCH(QString, titles);
    // The result carries an optional value and an error text; the error text serves as the failure
    // message when the value is absent.
    const auto cards = runToEnd(m_repository->fetchCards(filter));
    QVERIFY2(cards.value, cards.error.c_str());
    QCOMPARE(titlesOf(*cards.value), titles);
    // List reads leave the archive out.
    for (const Card &card : *cards.value) {
        QVERIFY(!card.fullText && !card.cachedHtml);
    }
}

void TstCardReadsE2e::pages_data() {
    // A -1 in either column is turned into std::nullopt at the call, so the parameter is not sent
    // at all.
    QTest::addColumn<int>("offset"); // -1: none
    QTest::addColumn<int>("limit");  // -1: none
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    // Default order is newest first and card i has creation index i, so position p holds "card p"
    // when no offset applies.
    QTest::addRow("offset 50, limit 50: rows 50 to 99") << 50 << 50 << 50 << 50;
    QTest::addRow("first page") << -1 << 50 << 0 << 50;
    // Offset 100 with limit 50 over 120 cards leaves only rows 100 to 119, a page of 20.
    QTest::addRow("short last page") << 100 << 50 << 100 << 20;
    QTest::addRow("past the end") << 150 << 50 << 0 << 0;
    // Without a limit the offset is not applied: all 120 rows come back starting at "card 0".
    QTest::addRow("an offset without a limit sends no page") << 50 << -1 << 0 << 120;
}

void TstCardReadsE2e::pages() {
    QFETCH(int, offset);
    QFETCH(int, limit);
    QFETCH(int, first);
    QFETCH(int, count);
    if (!m_paged) {
        m_paged = TestAccount::create(m_backend, u"pages"_s);
        Json rows = Json::array();
        for (int i = 0; i < 120; ++i) {
            rows.push_back(cardRow(i, "card " + std::to_string(i)));
        }
        m_paged->insertCards(rows);
    }
    const CardRepository repository(m_paged->client());
    const auto cards =
        runToEnd(repository.fetchCards({}, offset < 0 ? std::nullopt : std::optional<qint64>(offset),
                                       limit < 0 ? std::nullopt : std::optional<qint64>(limit)));
    QVERIFY2(cards.value, cards.error.c_str());
    QCOMPARE(int(cards.value->size()), count);
    for (int i = 0; i < count; ++i) {
        // Checks each returned card against "card first+i", which verifies offset and order
        // together.
        QCOMPARE(cards.value->at(std::size_t(i)).title, "card " + std::to_string(first + i));
    }
}

void TstCardReadsE2e::oneCard() {
    // A read of an id that matches no row succeeds with an empty optional rather than failing.
    const auto missing = runToEnd(m_repository->fetchCard("00000000-0000-4000-8000-000000000000"));
    QVERIFY2(missing.value, missing.error.c_str());
    QVERIFY(!missing.value->has_value());

    // Reading by id still finds a trashed card, unlike the list reads, and returns its archive
    // text.
    const auto trashed = runToEnd(m_repository->fetchCard(m_trashedId));
    QVERIFY2(trashed.value && trashed.value->has_value(), trashed.error.c_str());
    const Card &card = **trashed.value;
    QCOMPARE(card.title, std::string("golf"));
    QVERIFY(card.deletedAt.has_value());
    QCOMPARE(card.fullText.value_or(""), std::string("archived text"));
    QCOMPARE(card.domain.value_or(""), std::string("g.test"));
}

void TstCardReadsE2e::counts() {
    // Only live cards count: total 6, favourites delta, foxtrot and echo, notes bravo and echo,
    // unsorted bravo and charlie.
    const auto counts = runToEnd(m_repository->fetchSectionCounts());
    QVERIFY2(counts.value, counts.error.c_str());
    QCOMPARE(counts.value->total, 6);
    QCOMPARE(counts.value->favorites, 3);
    QCOMPARE(counts.value->notes, 2);
    QCOMPARE(counts.value->unsorted, 2);
    // X holds delta, alpha and echo (golf is trashed); Y holds only foxtrot.
    const std::map<std::string, int> perCollection{{m_collectionX, 3}, {m_collectionY, 1}};
    QCOMPARE(counts.value->perCollection, perCollection);
}

void TstCardReadsE2e::countsOfAnEmptyAccount() {
    // A new account with no cards must yield counts equal to a default-constructed SectionCounts.
    const auto empty = TestAccount::create(m_backend, u"empty"_s);
    const CardRepository repository(empty->client());
    const auto counts = runToEnd(repository.fetchSectionCounts());
    QVERIFY2(counts.value, counts.error.c_str());
    QCOMPARE(*counts.value, SectionCounts{});
}

QTEST_GUILESS_MAIN(TstCardReadsE2e)
#include "tst_card_reads_e2e.moc"
