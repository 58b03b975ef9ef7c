// The share dialog's texts and links: what a link card and a note send, and the exact encoding of
// every text placed in a link.

#include "cards/core/share_texts.h"

#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

namespace {

// Sets only the title and URL and leaves the type at Card's default.
Card linkCard(std::string title, std::string url) {
    Card card;
    card.title = std::move(title);
    card.url = std::move(url);
    return card;
}

// A note whose description may be missing. nullopt covers a note that has no text at all.
Card noteCard(std::optional<std::string> text) {
    Card card;
    card.type = BookmarkType::note;
    card.description = std::move(text);
    return card;
}

// The second host ends with a slash. The expected link in buildsLinks still shows a single slash
// before ":share".
const ShareHosts kHosts{u"https://tg.test"_s, u"https://max.test/"_s, u"https://wa.test"_s};

} // namespace

class TstShareTexts : public QObject {
    Q_OBJECT

private slots:
    // Letters, digits and - _ . ! ~ * ' ( ) stay as they are. Every other character is
    // percent-encoded byte by byte from UTF-8 with uppercase hex. A space becomes %20, never +,
    // and a character outside the basic plane becomes four escaped bytes.
    void encodesLikeUriComponent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("unreserved marks kept") << u"Az09-_.!~*'()"_s << u"Az09-_.!~*'()"_s;
        QTest::newRow("space as %20") << u"a b"_s << u"a%20b"_s;
        QTest::addRow("reserved encoded")
            << u"a&b=c?d/e#f+g:h@i,j;k$"_s << u"a%26b%3Dc%3Fd%2Fe%23f%2Bg%3Ah%40i%2Cj%3Bk%24"_s;
        QTest::addRow("cyrillic in UTF-8")
            << u"Привет мир"_s << u"%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%20%D0%BC%D0%B8%D1%80"_s;
        QTest::addRow("percent itself") << u"100%"_s << u"100%25"_s;
        QTest::addRow("emoji") << u"\U0001F600"_s << u"%F0%9F%98%80"_s;
        QTest::addRow("newline") << u"a\nb"_s << u"a%0Ab"_s;
    }
    void encodesLikeUriComponent() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(encodeShareComponent(text), expected);
    }

    // The body column holds the URL for a link card and the text for a note. The title column is
    // ignored for notes.
    void buildsTexts_data() {
        QTest::addColumn<bool>("note");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body"); // url of a link card, text of a note
        QTest::addColumn<QString>("shareText");
        QTest::addColumn<QString>("copyText");
        QTest::addColumn<QString>("telegramText");
        QTest::addRow("link card") << false << u"Title"_s << u"https://a.test/x"_s
                                   << u"Title https://a.test/x"_s << u"https://a.test/x"_s << u"Title"_s;
        // A link card with an empty title falls back to the URL, so the shared text holds the URL
        // twice.
        QTest::addRow("empty title: the URL twice")
            << false << u""_s << u"https://a.test/x"_s << u"https://a.test/x https://a.test/x"_s
            << u"https://a.test/x"_s << u"https://a.test/x"_s;
        QTest::addRow("note") << true << u""_s << u"Текст заметки"_s << u"Текст заметки"_s
                              << u"Текст заметки"_s << u"Текст заметки"_s;
        QTest::addRow("empty note") << true << u""_s << u""_s << u""_s << u""_s << u""_s;
    }
    void buildsTexts() {
        QFETCH(bool, note);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, shareText);
        QFETCH(QString, copyText);
        QFETCH(QString, telegramText);
        const Card card =
            note ? noteCard(body.toStdString()) : linkCard(title.toStdString(), body.toStdString());
        const ShareTexts texts = shareTextsFor(card);
        QCOMPARE(texts.shareText, shareText);
        QCOMPARE(texts.copyText, copyText);
        QCOMPARE(texts.telegramText, telegramText);
        QCOMPARE(texts.isNote, note);
    }

    // A note with no description produces empty share and copy texts rather than failing.
    void noteWithoutDescriptionSharesEmptyText() {
        const ShareTexts texts = shareTextsFor(noteCard(std::nullopt));
        QCOMPARE(texts.shareText, QString());
        QCOMPARE(texts.copyText, QString());
    }

    // One builder sends the URL and the title in separate parameters. The other three send a
    // single text parameter, made of the encoded title, %20 and the encoded URL.
    void buildsLinks() {
        const Card card = linkCard("Мой сайт", "https://a.test/p?q=1&r=2");
        QCOMPARE(telegramShareLink(kHosts, card),
                 u"https://tg.test/share/url?url=https%3A%2F%2Fa.test%2Fp%3Fq%3D1%26r%3D2"
                 u"&text=%D0%9C%D0%BE%D0%B9%20%D1%81%D0%B0%D0%B9%D1%82"_s);
        const QString shared = u"%D0%9C%D0%BE%D0%B9%20%D1%81%D0%B0%D0%B9%D1%82%20"
                               u"https%3A%2F%2Fa.test%2Fp%3Fq%3D1%26r%3D2"_s;
        QCOMPARE(maxShareLink(kHosts, card), u"https://max.test/:share?text="_s + shared);
        QCOMPARE(whatsappShareLink(kHosts, card), u"https://wa.test/?text="_s + shared);
        QCOMPARE(viberShareLink(card), u"viber://forward?text="_s + shared);

        // A note's Telegram link carries an empty url.
        QCOMPARE(telegramShareLink(kHosts, noteCard("a b")),
                 u"https://tg.test/share/url?url=&text=a%20b"_s);
    }

    // Both labels depend only on whether the card is a note.
    void labelsByKind() {
        QCOMPARE(copyOptionLabel(noteCard("x")), QStringLiteral("Скопировать текст"));
        QCOMPARE(copyOptionLabel(linkCard("t", "https://a.test")), QStringLiteral("Скопировать ссылку"));
        QCOMPARE(copiedMessage(noteCard("x")), QStringLiteral("Текст скопирован"));
        QCOMPARE(copiedMessage(linkCard("t", "https://a.test")), QStringLiteral("Ссылка скопирована"));
    }
};

QTEST_GUILESS_MAIN(TstShareTexts)
#include "tst_share_texts.moc"
