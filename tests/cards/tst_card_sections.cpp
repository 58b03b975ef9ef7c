/*
 * Table-driven Qt tests of the home-section helpers. They cover turning a set of section flags
 * into one section, looking a section up by name and reading its title and card filter, deciding
 * when a filter lights the badge, and reading the tag out of a location's query. Each `_data` slot
 * adds named rows of columns, and QTest runs the matching slot once per row, fetching those
 * columns and comparing a single call's result.
 */
#include "cards/core/card_sections.h"

#include <QTest>

using namespace tavrin;

class TstCardSections : public QObject {
    Q_OBJECT

private slots:
    void firstFlagWins_data();
    void firstFlagWins();
    void sections_data();
    void sections();
    void unknownName();
    void badge_data();
    void badge();
    void tagOfLocation_data();
    void tagOfLocation();
};

// The rows fix a priority order: favorites, then notes, then links, then unsorted, with all when
// no flag is set. For example, links together with unsorted yields links.
void TstCardSections::firstFlagWins_data() {
    QTest::addColumn<HomeSectionFlags>("flags");
    QTest::addColumn<HomeSection>("section");

    QTest::newRow("none") << HomeSectionFlags{} << HomeSection::all;
    QTest::newRow("unsorted") << HomeSectionFlags{.unsorted = true} << HomeSection::unsorted;
    QTest::newRow("favourites before notes")
        << HomeSectionFlags{.favorites = true, .notes = true} << HomeSection::favorites;
    QTest::newRow("notes before links")
        << HomeSectionFlags{.links = true, .notes = true} << HomeSection::notes;
    QTest::newRow("links before unsorted")
        << HomeSectionFlags{.links = true, .unsorted = true} << HomeSection::links;
    // Every flag is set here through positional initialisation, and favorites still wins.
    QTest::newRow("all set") << HomeSectionFlags{true, true, true, true} << HomeSection::favorites;
}

void TstCardSections::firstFlagWins() {
    QFETCH(HomeSectionFlags, flags);
    QFETCH(HomeSection, section);
    QCOMPARE(homeSectionFromFlags(flags), section);
}

// Each name must resolve to a section whose display title and whole filter match the row.
void TstCardSections::sections_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<CardFilter>("filter");

    QTest::newRow("all") << "all"
                         << "Все карточки" << CardFilter{};
    QTest::newRow("favorites") << "favorites"
                               << "Избранное" << CardFilter{.isFavorite = true};
    QTest::newRow("notes") << "notes"
                           << "Заметки" << CardFilter{.type = BookmarkType::note};
    // The links section is expressed by excluding notes, while the notes section names a card
    // type.
    QTest::newRow("links") << "links"
                           << "Ссылки" << CardFilter{.excludeNotes = true};
    QTest::newRow("unsorted") << "unsorted"
                              << "Несортированное" << CardFilter{.unsortedOnly = true};
}

void TstCardSections::sections() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(CardFilter, filter);
    // An empty optional means the name is unknown; QVERIFY fails the row before the dereference
    // below.
    const std::optional<HomeSection> section = homeSectionByName(name);
    QVERIFY(section);
    QCOMPARE(homeSectionTitle(*section), title);
    const CardFilter actual = homeSectionFilter(*section);
    // Equality is checked on the whole filter, so a section that set any extra field would fail
    // even when the field the row names matches.
    QVERIFY(actual == filter);
    // Every section sorts newest first and restricts neither collection nor tags.
    QCOMPARE(actual.sortField, SortField::createdAt);
    QCOMPARE(actual.sortDirection, SortDirection::desc);
    QVERIFY(!actual.collectionId);
    QVERIFY(!actual.tags);
}

// Lookup is exact: "favorites" resolves in the rows above, but the capitalised "Favorites" and an
// unlisted name such as "trash" both give no section.
void TstCardSections::unknownName() {
    QVERIFY(!homeSectionByName(QStringLiteral("trash")));
    QVERIFY(!homeSectionByName(QStringLiteral("Favorites")));
}

// Sort field or sort direction alone never lights the badge, while a card type or a non-empty tag
// list does. The notes section's filter carries a type, so it shows the badge at once; the
// favorites and links sections do not.
void TstCardSections::badge_data() {
    QTest::addColumn<CardFilter>("filter");
    QTest::addColumn<bool>("badge");

    QTest::newRow("default") << CardFilter{} << false;
    QTest::newRow("sort field only") << CardFilter{.sortField = SortField::title} << false;
    QTest::newRow("direction only") << CardFilter{.sortDirection = SortDirection::asc} << false;
    QTest::newRow("favourites section") << homeSectionFilter(HomeSection::favorites) << false;
    QTest::newRow("links section") << homeSectionFilter(HomeSection::links) << false;
    QTest::newRow("notes section shows it from the start") << homeSectionFilter(HomeSection::notes) << true;
    QTest::newRow("a type") << CardFilter{.type = BookmarkType::video} << true;
    // A tag list that is present but empty counts the same as no tags.
    QTest::newRow("empty tag list") << CardFilter{.tags = std::vector<std::string>{}} << false;
    QTest::newRow("a tag") << CardFilter{.tags = std::vector<std::string>{"qt"}} << true;
}

void TstCardSections::badge() {
    QFETCH(CardFilter, filter);
    QFETCH(bool, badge);
    QCOMPARE(hasActiveFilter(filter), badge);
}

// The expected value is the percent-decoded `tag` query value, and it is empty when there is no
// query or no such key.
void TstCardSections::tagOfLocation_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("tag");
    QTest::addRow("no query") << "/home"
                              << "";
    QTest::addRow("other key") << "/home?next=%2Fx"
                               << "";
    QTest::addRow("plain") << "/home?tag=qt"
                           << "qt";
    QTest::addRow("encoded Cyrillic") << "/home?tag=%D0%B3%D0%BE%D1%82%D0%BE%D0%B2%D0%BE"
                                      << "готово";
    // %2B decodes to a literal plus, not a space, and %26 to an ampersand that does not split the
    // query.
    QTest::addRow("plus and ampersand kept") << "/home?tag=c%2B%2B%20%26%20qt"
                                             << "c++ & qt";
}

void TstCardSections::tagOfLocation() {
    QFETCH(QString, location);
    QFETCH(QString, tag);
    // The qualification is needed because the slot of the same name hides the free function inside
    // this member.
    QCOMPARE(tavrin::tagOfLocation(location), tag);
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstCardSections)
#include "tst_card_sections.moc"
