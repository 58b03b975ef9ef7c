// The card editor's rules as tables: the type of a link, a fetched page put into the form, the
// checks before saving, the new and the edited card, the tag field, and the collection field's rows.

#include "cards/core/card_editor_form.h"

#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

// Lets BookmarkType serve as a QTest column type and be read with QFETCH.
Q_DECLARE_METATYPE(tavrin::BookmarkType)

namespace {

// A fixed clock value handed to the builders, so timestamps can be compared exactly.
const DateTime kNow = DateTime::fromMillisecondsSinceEpoch(1772366400000LL, false);

// A card with every field set, so buildsEditedCard can check that fields the form does not show
// survive an edit.
Card storedCard() {
    Card card;
    card.id = "c1";
    card.userId = "u1";
    card.collectionId = "col1";
    card.url = "https://example.com/a";
    card.title = "Old";
    card.description = "Old text";
    card.excerpt = "kept excerpt";
    card.coverImageUrl = "https://example.com/cover.png";
    card.faviconUrl = "https://example.com/favicon.ico";
    card.type = BookmarkType::article;
    card.tags = {"a", "b"};
    card.isFavorite = true;
    card.sortOrder = 7;
    card.domain = "example.com";
    card.createdAt = DateTime::fromMillisecondsSinceEpoch(1735689600000LL, false);
    card.updatedAt = card.createdAt;
    card.fullText = "archived";
    card.remindAt = DateTime::fromMillisecondsSinceEpoch(1893488400000LL, false);
    card.fileName = "f.pdf";
    return card;
}

} // namespace

class TstCardEditorForm : public QObject {
    Q_OBJECT

private slots:
    // Order of the rules as the rows show it. A declared type beginning with video, or a video
    // host's address, wins first. A declared article comes next, ahead of any extension. Then a
    // document or image extension at the very end of the URL, in any case. Anything else is a
    // link.
    void detectsType_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("url");
        QTest::addColumn<BookmarkType>("expected");
        QTest::addRow("declared video") << u"video.other"_s << u"https://a.test/x"_s << BookmarkType::video;
        QTest::addRow("youtube address")
            << u"website"_s << u"https://www.youtube.com/watch?v=1"_s << BookmarkType::video;
        QTest::addRow("youtu.be address") << u"website"_s << u"https://youtu.be/abc"_s << BookmarkType::video;
        QTest::addRow("vimeo address") << u""_s << u"https://vimeo.com/42"_s << BookmarkType::video;
        // An upper-case host is not recognised, so the address falls through to a plain link.
        QTest::addRow("host test is case-sensitive")
            << u""_s << u"https://YOUTUBE.COM/x"_s << BookmarkType::link;
        QTest::addRow("video wins over article")
            << u"article"_s << u"https://vimeo.com/1"_s << BookmarkType::video;
        QTest::addRow("declared article")
            << u"article"_s << u"https://a.test/x.pdf"_s << BookmarkType::article;
        QTest::addRow("pdf in upper case")
            << u"website"_s << u"https://a.test/REPORT.PDF"_s << BookmarkType::document;
        QTest::addRow("docx") << u"website"_s << u"https://a.test/x.docx"_s << BookmarkType::document;
        QTest::addRow("jpeg") << u"website"_s << u"https://a.test/p.JPEG"_s << BookmarkType::image;
        QTest::addRow("gif") << u""_s << u"https://a.test/p.gif"_s << BookmarkType::image;
        // A query after the extension means the URL no longer ends with it.
        QTest::addRow("extension only at the end")
            << u""_s << u"https://a.test/p.gif?x=1"_s << BookmarkType::link;
        QTest::addRow("plain page") << u"website"_s << u"https://a.test/"_s << BookmarkType::link;
    }
    void detectsType() {
        QFETCH(QString, declared);
        QFETCH(QString, url);
        QFETCH(BookmarkType, expected);
        QCOMPARE(detectCardType(declared, url), expected);
    }

    // applyPageMetadata fills only the empty form fields from the page, but it always recomputes
    // the type from the page's declared type and the URL.
    void appliesPageMetadata() {
        PageMetadata page;
        page.title = u"Page title"_s;
        page.description = u"Page text"_s;
        page.image = u"https://a.test/i.png"_s;
        page.favicon = u"https://a.test/f.ico"_s;
        page.type = u"article"_s;

        CardEditorForm typed;
        typed.title = u"Mine"_s;
        typed.type = BookmarkType::video;
        const CardEditorForm kept = applyPageMetadata(typed, page, u"https://a.test/"_s);
        QCOMPARE(kept.title, u"Mine"_s);            // a typed title stays
        QCOMPARE(kept.description, u"Page text"_s); // an empty field takes the page's
        QCOMPARE(kept.image, std::optional<QString>(u"https://a.test/i.png"_s));
        QCOMPARE(kept.favicon, std::optional<QString>(u"https://a.test/f.ico"_s));
        QCOMPARE(kept.type, BookmarkType::article); // always recomputed, even over the user's choice
        QVERIFY(kept.metadataApplied);

        CardEditorForm withPictures;
        withPictures.image = u"https://old.test/i.png"_s;
        withPictures.favicon = QString();
        PageMetadata bare = page;
        bare.image.clear();
        bare.type = u"website"_s;
        // The image the form already had is kept even though the page has none. The type comes
        // from the .pdf ending, because the page declares only website.
        const CardEditorForm filled = applyPageMetadata(withPictures, bare, u"https://a.test/doc.pdf"_s);
        QCOMPARE(filled.image, std::optional<QString>(u"https://old.test/i.png"_s));
        QCOMPARE(filled.favicon, std::optional<QString>(u"https://a.test/f.ico"_s)); // u""_s counts as none
        QCOMPARE(filled.type, BookmarkType::document);

        // With no image on either side, the optional stays unset instead of holding an empty
        // string.
        const CardEditorForm noImage = applyPageMetadata(CardEditorForm{}, bare, u"https://a.test/"_s);
        QVERIFY(!noImage.image.has_value()); // an empty page image leaves none
    }

    // Blank link and text give the empty-form message. A link must parse and carry a scheme. Text
    // alone is valid as a note. An empty expected string means validateCardForm returned no error.
    void validates_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString empty = u"Введите текст или ссылку"_s;
        const QString badUrl = u"Введите корректный URL (https://…)"_s;
        QTest::addRow("both empty") << u""_s << u""_s << empty;
        QTest::addRow("only spaces") << u"   "_s << u" \n "_s << empty;
        // Without a scheme, a bare host is rejected even though the same host with https is
        // accepted.
        QTest::addRow("bare host") << u"example.com"_s << u""_s << badUrl;
        QTest::addRow("same host with scheme") << u"https://example.com"_s << u""_s << u""_s;
        // The space inside the host makes the URL unparsable.
        QTest::addRow("unparsable") << u"http://exa mple.com"_s << u""_s << badUrl;
        QTest::addRow("text only is a note") << u""_s << u"Заметка"_s << u""_s;
        QTest::addRow("link is trimmed") << u"  https://a.test/  "_s << u""_s << u""_s;
    }
    void validates() {
        QFETCH(QString, link);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CardEditorForm form;
        form.link = link;
        form.description = text;
        QCOMPARE(validateCardForm(form).value_or(QString()), expected);
    }

    void buildsNewCard_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<BookmarkType>("type");
        QTest::addRow("note") << u""_s << u"ignored"_s << u"  Текст  "_s << u""_s << u""_s
                              << BookmarkType::note;
        QTest::addRow("www host as title") << u"https://www.Example.com/a"_s << u" "_s << u""_s
                                           << u"example.com"_s << u"www.example.com"_s << BookmarkType::link;
        QTest::addRow("typed title trimmed") << u"https://a.test/x"_s << u"  Мой  "_s << u"d"_s << u"Мой"_s
                                             << u"a.test"_s << BookmarkType::link;
        QTest::addRow("host-less link is its own title")
            << u"mailto:x@a.test"_s << u""_s << u""_s << u"mailto:x@a.test"_s << u""_s << BookmarkType::link;
    }
    void buildsNewCard() {
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, storedTitle);
        QFETCH(QString, domain);
        QFETCH(BookmarkType, type);
        CardEditorForm form;
        form.link = link;
        form.title = title;
        form.description = text;
        form.image = u"https://a.test/i.png"_s;
        form.favicon = u"https://a.test/f.ico"_s;
        form.collectionId = u"col"_s;
        form.tags = {u"x"_s};
        form.favorite = true;
        // The builder sets no id and no owner on the new card.
        const Card card = buildNewCard(form, kNow);
        QCOMPARE(card.id, std::string());
        QCOMPARE(card.userId, std::string());
        QCOMPARE(QString::fromStdString(card.title), storedTitle);
        QCOMPARE(QString::fromStdString(card.domain.value_or("")), domain);
        QCOMPARE(card.type, type);
        QCOMPARE(QString::fromStdString(card.url), link.trimmed());
        // With the "?" default, an unset description cannot match the trimmed text, so the
        // description must be set even when the text is empty.
        QCOMPARE(QString::fromStdString(card.description.value_or("?")), text.trimmed());
        const bool note = type == BookmarkType::note;
        // A note drops the form's cover and favicon, while a link keeps both.
        QCOMPARE(card.coverImageUrl.has_value(), !note);
        QCOMPARE(card.faviconUrl.has_value(), !note);
        QCOMPARE(card.collectionId, std::optional<std::string>("col"));
        QCOMPARE(card.tags, std::vector<std::string>{"x"});
        QVERIFY(card.isFavorite);
        QCOMPARE(card.createdAt, kNow);
        QCOMPARE(card.updatedAt, kNow);
        // A new card starts with no archived text, no reminder and no deletion time.
        QVERIFY(!card.fullText && !card.remindAt && !card.deletedAt);
    }

    // A round trip: editorFormFor copies the card into a form, the test edits the form, and
    // buildEditedCard merges the form back over the stored card.
    void buildsEditedCard() {
        const Card card = storedCard();
        CardEditorForm form = editorFormFor(card);
        QCOMPARE(form.tags, QStringList({u"a"_s, u"b"_s}));
        form.tags.removeAll(u"a"_s); // the form's copy; the card keeps its tags until saved
        QCOMPARE(card.tags.size(), std::size_t(2));
        form.collectionId.reset(); // u"Без коллекции"_s
        form.title = u"New"_s;
        const Card edited = buildEditedCard(card, form, kNow);
        QCOMPARE(edited.title, std::string("New"));
        QVERIFY(!edited.collectionId.has_value());
        QCOMPARE(edited.tags, std::vector<std::string>{"b"});
        QCOMPARE(edited.updatedAt, kNow);
        // Everything the form does not show is kept.
        QCOMPARE(edited.id, card.id);
        QCOMPARE(edited.userId, card.userId);
        QCOMPARE(edited.excerpt, card.excerpt);
        QCOMPARE(edited.fullText, card.fullText);
        QCOMPARE(edited.remindAt, card.remindAt);
        QCOMPARE(edited.fileName, card.fileName);
        QCOMPARE(edited.createdAt, card.createdAt);
        QCOMPARE(edited.sortOrder, card.sortOrder);
        // The stored article type survives, because the form took its type from the card and
        // nothing changed it.
        QCOMPARE(edited.type, BookmarkType::article);

        // Blanking the link turns the card into a note, which clears its URL, title and domain.
        // The picture fields become empty strings, not unset values as on a new note.
        CardEditorForm toNote = editorFormFor(card);
        toNote.link = u"  "_s;
        const Card note = buildEditedCard(card, toNote, kNow);
        QCOMPARE(note.type, BookmarkType::note);
        QCOMPARE(note.url, std::string());
        QCOMPARE(note.title, std::string());
        QVERIFY(!note.domain.has_value());
        QCOMPARE(note.coverImageUrl, std::optional<std::string>(""));
        QCOMPARE(note.faviconUrl, std::optional<std::string>(""));
    }

    // A note's form shows segment 0. Once a link is typed, the edited card becomes a link, and
    // with no typed title it takes the host as both title and domain.
    void editedNoteGainingLinkIsLinkCard() {
        Card note;
        note.id = "n1";
        note.type = BookmarkType::note;
        note.description = "text";
        CardEditorForm form = editorFormFor(note);
        QCOMPARE(typeSegment(form.type), 0); // shown as u"Ссылка"_s
        form.link = u"https://a.test/page"_s;
        const Card edited = buildEditedCard(note, form, kNow);
        QCOMPARE(edited.type, BookmarkType::link);
        QCOMPARE(edited.domain, std::optional<std::string>("a.test"));
        QCOMPARE(edited.title, std::string("a.test"));
    }

    // A tag is added and the field cleared only when the trimmed text is non-blank and not already
    // a tag. Otherwise the tags stay as they are and the field keeps its untrimmed text.
    // Duplicates are compared case-sensitively.
    void addsTypedTag_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expectedTags");
        QTest::addColumn<QString>("expectedInput");
        QTest::addRow("trimmed and appended")
            << QStringList{u"a"_s} << u"  b "_s << QStringList{u"a"_s, u"b"_s} << u""_s;
        QTest::addRow("blank changes nothing")
            << QStringList{u"a"_s} << u"   "_s << QStringList{u"a"_s} << u"   "_s;
        QTest::addRow("duplicate stays in the field")
            << QStringList{u"a"_s} << u" a"_s << QStringList{u"a"_s} << u" a"_s;
        QTest::addRow("case matters")
            << QStringList{u"a"_s} << u"A"_s << QStringList{u"a"_s, u"A"_s} << u""_s;
    }
    void addsTypedTag() {
        QFETCH(QStringList, tags);
        QFETCH(QString, input);
        QFETCH(QStringList, expectedTags);
        QFETCH(QString, expectedInput);
        CardEditorForm form;
        form.tags = tags;
        form.tagInput = input;
        const CardEditorForm after = addTypedTag(form);
        QCOMPARE(after.tags, expectedTags);
        QCOMPARE(after.tagInput, expectedInput);
    }

    // Suggestions are the known tags that contain the input anywhere, ignoring case. They keep the
    // order of the known list, leave out tags already on the card and stop at five. For "Ne", tech
    // is skipped and the seventh and eighth matches are cut.
    void suggestsTags_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("expected");
        const QStringList known{u"News"_s,   u"tech"_s,  u"neon"_s, u"Business"_s,
                                u"kernel"_s, u"phone"_s, u"one"_s,  u"nest"_s};
        QTest::addRow("empty input") << u""_s << QStringList{} << QStringList{};
        QTest::addRow("any case, first five")
            << u"Ne"_s << QStringList{}
            << QStringList{u"News"_s, u"neon"_s, u"Business"_s, u"kernel"_s, u"phone"_s};
        QTest::addRow("never a tag on the card")
            << u"ne"_s << QStringList{u"neon"_s, u"News"_s}
            << QStringList{u"Business"_s, u"kernel"_s, u"phone"_s, u"one"_s, u"nest"_s};
        // The leading space stays part of the search, and no known tag contains " ne".
        QTest::addRow("input is not trimmed") << u" ne"_s << QStringList{} << QStringList{};
        QTest::addRow("no match") << u"zz"_s << QStringList{} << QStringList{};
    }
    // The known list is repeated here because the rows carry only the input and the card's tags.
    void suggestsTags() {
        QFETCH(QString, input);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, expected);
        const QStringList known{u"News"_s,   u"tech"_s,  u"neon"_s, u"Business"_s,
                                u"kernel"_s, u"phone"_s, u"one"_s,  u"nest"_s};
        QCOMPARE(tagSuggestions(input, known, tags), expected);
    }

    // Segments 0 to 4 map to a type and back unchanged. A note has no segment of its own and shows
    // as 0, and a segment outside that range gives a link.
    void mapsTypeSegments() {
        for (int segment = 0; segment < 5; ++segment) {
            QCOMPARE(typeSegment(typeOfSegment(segment)), segment);
        }
        QCOMPARE(typeSegment(BookmarkType::note), 0);
        QCOMPARE(typeOfSegment(9), BookmarkType::link);
    }

    // Link mode depends only on whether the trimmed link is non-empty.
    void modeFollowsTrimmedLink() {
        QVERIFY(!isLinkMode(u"   "_s));
        QVERIFY(isLinkMode(u" x "_s));
    }

    // Rows follow the full list in tree order, with each child right after its parent. Only
    // writable collections and the card's own collection are kept, and the writable list decides
    // which collections appear but not their order. A child keeps its depth even when its parent
    // is left out, as in the "a,c" row.
    void collectionRows_data() {
        QTest::addColumn<QString>("writable");       // ids, comma separated, in the order the rule gives them
        QTest::addColumn<QString>("cardCollection"); // "" for a card without collection
        QTest::addColumn<QStringList>("expected");   // "<id>=<name>" in row order

        QTest::addRow("all writable: list order, not the writable order")
            << u"d,a,c,b"_s << u""_s << QStringList{u"a=A"_s, u"b=B"_s, u"d=D"_s, u">c=C"_s};
        QTest::addRow("collections the user may only read are left out")
            << u"a,c"_s << u""_s << QStringList{u"a=A"_s, u">c=C"_s};
        QTest::addRow("the card's own collection stays though not writable")
            << u"a"_s << u"c"_s << QStringList{u"a=A"_s, u">c=C"_s};
        QTest::addRow("the card's own collection, writable too: one row")
            << u"a,c"_s << u"c"_s << QStringList{u"a=A"_s, u">c=C"_s};
        QTest::addRow("nothing writable, card without collection") << u""_s << u""_s << QStringList{};
        // An id missing from the full list gives no row, even when it is the card's own
        // collection.
        QTest::addRow("the card's collection is not in the list")
            << u"b"_s << u"gone"_s << QStringList{u"b=B"_s};
    }

    void collectionRows() {
        QFETCH(QString, writable);
        QFETCH(QString, cardCollection);
        QFETCH(QStringList, expected);
        // Names are the upper-cased ids, so a row reads like a=A.
        const auto named = [](const std::string &id) {
            Collection collection;
            collection.id = id;
            collection.name = QString::fromStdString(id).toUpper().toStdString();
            return collection;
        };
        // "c" lies in "d": it follows its parent, one level in.
        std::vector<Collection> all{named("a"), named("b"), named("c"), named("d")};
        all[2].parentId = "d";
        std::vector<Collection> offered;
        // SkipEmptyParts makes an empty string mean that no collection is writable.
        for (const QString &id : writable.split(u',', Qt::SkipEmptyParts)) {
            offered.push_back(named(id.toStdString()));
        }
        const std::optional<std::string> cardIn =
            cardCollection.isEmpty() ? std::nullopt
                                     : std::optional<std::string>(cardCollection.toStdString());
        QStringList rows;
        for (const EditorCollectionRow &row : editorCollectionRows(all, offered, cardIn)) {
            // Each row gets one '>' per level of depth, so a child of a top-level collection
            // prints as >c=C.
            rows << QString(row.depth, u'>') + row.id + u'=' + row.name;
        }
        QCOMPARE(rows, expected);
    }
};

QTEST_GUILESS_MAIN(TstCardEditorForm)
#include "tst_card_editor_form.moc"
