// Import and export against the local backend: a mixed bookmark file (rows with and without dates
// and covers, repeats, addresses the user has, scripts), a second import, duplicate detection past
// the backend's row cap, two chats whose message numbers clash, and export of every own card read
// back into another account.

#include "content/import_export/import_export_flow.h"
#include "data/cards/card_repository.h"
#include "services/import_export/bookmark_file_import.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// The fixed instant passed as the current time to every chat import in chatsWithClashingNumbers,
// so the run does not depend on the wall clock.
const DateTime kNow = DateTime::fromMillisecondsSinceEpoch(1'790'000'000'000, true);

// Builds a chat-export HTML page with one message per number. Each message links to an address
// made from the chat name and the number, so two chats sharing numbers still produce different
// links. chatsWithClashingNumbers relies on this when it expects the second chat to insert all
// three.
QString chatPage(const QString &chatName, const QList<int> &numbers) {
    QString messages;
    for (int number : numbers) {
        // %1 is the number, %2 its last digit, used as the seconds of the UTC+03:00 date, %3 the
        // chat name and %4 the escaped, lower-cased name used in the link path. Number 2 therefore
        // gets the date 12:00:02 and a link ending in /2.
        messages +=
            QStringLiteral("<div class=\"message default clearfix\" id=\"message%1\"><div class=\"body\">"
                           "<div class=\"pull_right date details\" title=\"05.03.2024 12:00:0%2 UTC+03:00\">"
                           "12:00</div><div class=\"text\">%3 #%1 <a href=\"https://chat.test/%4/%1\">"
                           "https://chat.test/%4/%1</a></div></div></div>")
                .arg(number)
                .arg(number % 10)
                .arg(chatName, chatName.toHtmlEscaped().toLower());
    }
    // The chat name sits in the page header, ahead of the history div that holds the messages.
    return u"<!DOCTYPE html><html><head></head><body><div class=\"page_header\"><div class=\"content\">"
           "<div class=\"text bold\">"_s +
           chatName + u"</div></div></div><div class=\"history\">"_s + messages + u"</div></body></html>"_s;
}

} // namespace

// End-to-end tests against the local backend. importsMixedFile and secondImportAddsNothing share
// m_account and m_mixedFile, and Qt runs slots in declaration order, so the second depends on the
// first. Every other test creates its own account.
class TstImportExportE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void importsMixedFile();
    void secondImportAddsNothing();
    void findsDuplicatesPastTheRowCap();
    void importsInBatchesWithProgress();
    void chatsWithClashingNumbers();
    void exportsEveryCardAndReadsBack();
    void refusesBadFilesWithoutWriting();

private:
    // Writes the bytes into the temporary directory and returns a PickedFile carrying the name,
    // size and path. Any failure stops the whole run with qFatal instead of failing one test.
    PickedFile writeFile(const QString &name, const QByteArray &bytes);
    // Imports a bookmark file into the account. When fractions is given, it collects the progress
    // values reported along the way.
    ImportResult importFile(const TestAccount &account, const PickedFile &file,
                            std::vector<double> *fractions = nullptr);
    std::vector<Card> ownCards(const TestAccount &account);

    LocalBackend m_backend;
    QTemporaryDir m_dir;
    // Released explicitly in cleanupTestCase.
    std::unique_ptr<TestAccount> m_account;
    // Set by importsMixedFile and imported again by secondImportAddsNothing.
    PickedFile m_mixedFile;
};

void TstImportExportE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_account = TestAccount::create(m_backend, u"import"_s);
    QVERIFY(m_dir.isValid());
}

void TstImportExportE2e::cleanupTestCase() {
    m_account.reset();
}

PickedFile TstImportExportE2e::writeFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return PickedFile{name, bytes.size(), path};
}

ImportResult TstImportExportE2e::importFile(const TestAccount &account, const PickedFile &file,
                                            std::vector<double> *fractions) {
    const CardRepository repository(account.client());
    // Only non-negative reports are recorded, and only when the caller passed a vector, so the
    // list holds progress fractions alone.
    ProgressReport progress = [fractions](double fraction, const QString &) {
        if (fractions && fraction >= 0) {
            fractions->push_back(fraction);
        }
    };
    // runToEnd drives the asynchronous import to completion. An empty value means it threw, and
    // that aborts the run. A failure reported inside ImportResult is returned to the test to
    // check.
    const auto outcome = runToEnd(importBookmarkFile(repository, account.userId(), file, progress));
    if (!outcome.value) {
        qFatal("import threw: %s", outcome.error.c_str());
    }
    return *outcome.value;
}

std::vector<Card> TstImportExportE2e::ownCards(const TestAccount &account) {
    const CardRepository repository(account.client());
    const auto outcome = runToEnd(repository.fetchOwnCards());
    if (!outcome.value) {
        qFatal("fetchOwnCards failed: %s", outcome.error.c_str());
    }
    return *outcome.value;
}

void TstImportExportE2e::importsMixedFile() {
    // Seeds an existing card at known.test, so the file's first row counts as a duplicate of a
    // stored card.
    m_account->insertCards(Json::array({{{"title", "had"}, {"url", "https://known.test/"}}}));
    // CRLF, a BOM, a quoted description with a line break; some rows dated, one with a cover.
    const QByteArray csv = "\xEF\xBB\xBFurl,title,description,tags,created_at,cover\r\n"
                           "https://known.test/,Known,,,,\r\n"
                           "https://a.test/,A,\"two\r\nlines, here\",x;y,2024-03-01T09:30:15Z,\r\n"
                           "https://b.test/,B,,,,https://img.test/b.png\r\n"
                           "https://c.test/,C,,,1700000000,\r\n"
                           "https://a.test/,A again,,,,\r\n"
                           "javascript:alert(1),Script,,,,\r\n";
    m_mixedFile = writeFile(u"mixed.csv"_s, csv);
    const ImportResult result = importFile(*m_account, m_mixedFile);
    QVERIFY2(!result.failure, qPrintable(result.failure.value_or(QString())));
    // Traced by row: known.test matches the seed (duplicate), a, b and c are new (3 inserted), the
    // repeated a.test row duplicates a row earlier in the same file (duplicate 2), and javascript:
    // has no web address (1).
    QCOMPARE(result.counts.inserted, 3);
    QCOMPARE(result.counts.duplicates, 2);
    QCOMPARE(result.counts.withoutAddress, 1);
    // The summary text is compared exactly, so any change in its wording or in the order of its
    // counts fails here.
    QCOMPARE(importResultText(result, false),
             u"Импортировано карточек: 3 (пропущено дублей: 2, без веб-адреса: 1)"_s);

    std::map<std::string, Card> byUrl;
    for (const Card &card : ownCards(*m_account)) {
        byUrl[card.url] = card;
    }
    // Four cards: the seeded known.test plus the three inserted. The repeated row and the script
    // row created nothing.
    QCOMPARE(byUrl.size(), 4u);
    const Card &a = byUrl.at("https://a.test/");
    // The quoted field keeps its CRLF and comma exactly as written.
    QCOMPARE(a.description.value_or(""), std::string("two\r\nlines, here"));
    QCOMPARE(a.tags, (std::vector<std::string>{"x", "y"}));
    QCOMPARE(a.createdAt.microsecondsSinceEpoch(),
             parseDateTime("2024-03-01T09:30:15Z").microsecondsSinceEpoch());
    // A bare number in created_at is taken as seconds since the epoch, hence the factor of
    // 1,000,000 to reach microseconds.
    QCOMPARE(byUrl.at("https://c.test/").createdAt.microsecondsSinceEpoch(), 1700000000LL * 1000000);
    // A row without a date takes the backend's default (now), not NULL and not another row's.
    const Card &b = byUrl.at("https://b.test/");
    QVERIFY(b.createdAt.isAfter(DateTime::nowUtc().plus(std::chrono::minutes(-10))));
    QCOMPARE(b.coverImageUrl.value_or(""), std::string("https://img.test/b.png"));
    // A row with an empty cover column leaves the cover absent, not set to an empty string.
    QVERIFY(!a.coverImageUrl);
}

void TstImportExportE2e::secondImportAddsNothing() {
    const ImportResult again = importFile(*m_account, m_mixedFile);
    QVERIFY(!again.failure);
    QCOMPARE(again.counts.inserted, 0);
    // Every web address in the file now exists: known, a, b, c and the repeated a make 5
    // duplicates. The script row is still counted apart, and the card count stays at 4.
    QCOMPARE(again.counts.duplicates, 5);
    QCOMPARE(ownCards(*m_account).size(), 4u);
}

// 1500 seeded cards are more than the backend returns in one read. Duplicate detection has to look
// past that cap, or the row for 1499 would be taken as new.
void TstImportExportE2e::findsDuplicatesPastTheRowCap() {
    const auto account = TestAccount::create(m_backend, u"import-cap"_s);
    Json rows = Json::array();
    for (int i = 0; i < 1500; ++i) {
        rows.push_back(cardRow(i, "seed"));
    }
    account->insertCards(rows);
    // Addresses of the last seeded rows and one new one.
    const QByteArray csv = "url\nhttps://example.test/1499\nhttps://example.test/3\nhttps://new.test/\n";
    const ImportResult result = importFile(*account, writeFile(u"cap.csv"_s, csv));
    QVERIFY(!result.failure);
    QCOMPARE(result.counts.duplicates, 2);
    QCOMPARE(result.counts.inserted, 1);
}

// 1200 entries in the Netscape bookmark format, each with its own address and a distinct ADD_DATE.
void TstImportExportE2e::importsInBatchesWithProgress() {
    const auto account = TestAccount::create(m_backend, u"import-batches"_s);
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int i = 0; i < 1200; ++i) {
        html += "<DT><A HREF=\"https://batch.test/" + QByteArray::number(i) + "\" ADD_DATE=\"" +
                QByteArray::number(1600000000 + i) + "\">N" + QByteArray::number(i) + "</A>\n";
    }
    html += "</DL><p>\n";
    std::vector<double> fractions;
    const ImportResult result = importFile(*account, writeFile(u"batches.html"_s, html), &fractions);
    QVERIFY(!result.failure);
    QCOMPARE(result.counts.inserted, 1200);
    // The expected progress shows batches of 500: 0 before any write, then 500/1200 and 1000/1200,
    // and 1.0 after the last 200. The values are compared as exact doubles, so they must be
    // computed as done/total in the same way.
    QCOMPARE(fractions, (std::vector<double>{0.0, 500.0 / 1200, 1000.0 / 1200, 1.0}));
    QCOMPARE(ownCards(*account).size(), 1200u);
}

void TstImportExportE2e::chatsWithClashingNumbers() {
    const auto account = TestAccount::create(m_backend, u"import-chat"_s);
    const CardRepository repository(account->client());
    // Aborts the run on a thrown error or a reported failure, and returns only the counts.
    const auto importChat = [&](const QString &fileName, const QString &html) {
        const PickedFile file = writeFile(fileName, html.toUtf8());
        const auto outcome =
            runToEnd(importChatExportFile(repository, account->userId(), file, kNow, ProgressReport{}));
        if (!outcome.value || outcome.value->failure) {
            qFatal("chat import failed: %s", outcome.error.c_str());
        }
        return outcome.value->counts;
    };
    const ImportCounts first = importChat(u"first.html"_s, chatPage(u"Первый"_s, {1, 2, 3}));
    QCOMPARE(first.inserted, 3);
    // Numbers 2 and 3 clash with the first chat, but the links carry the chat name, so nothing
    // matches. This shows duplicates are found by link, not by message number.
    const ImportCounts second = importChat(u"second.html"_s, chatPage(u"Второй"_s, {2, 3, 4}));
    QCOMPARE(second.inserted, 3);
    QCOMPARE(second.duplicates, 0);
    // The same chat again: all three links already exist, so all three are duplicates.
    const ImportCounts again = importChat(u"first-again.html"_s, chatPage(u"Первый"_s, {1, 2, 3}));
    QCOMPARE(again.inserted, 0);
    QCOMPARE(again.duplicates, 3);
    const std::vector<Card> cards = ownCards(*account);
    // 3 from each chat; the repeat added nothing.
    QCOMPARE(cards.size(), 6u);
    for (const Card &card : cards) {
        QCOMPARE(card.type, BookmarkType::link);
        QVERIFY(card.url.starts_with("https://chat.test/"));
        // "05.03.2024 12:00:0N UTC+03:00" is 09:00 UTC.
        QCOMPARE(card.createdAt.toUtc().civil().hour, 9);
    }
}

// 1100 link cards plus one note with an empty url make 1101, and every format is expected to
// export all 1101.
void TstImportExportE2e::exportsEveryCardAndReadsBack() {
    const auto source = TestAccount::create(m_backend, u"export"_s);
    Json rows = Json::array();
    for (int i = 0; i < 1100; ++i) {
        rows.push_back(cardRow(i, "card " + std::to_string(i)));
    }
    rows.push_back({{"title", "a note"}, {"url", ""}, {"type", "note"}, {"description", "text"}});
    source->insertCards(rows);
    const CardRepository repository(source->client());
    for (const ExportFormat format : {ExportFormat::Json, ExportFormat::NetscapeHtml, ExportFormat::Csv}) {
        const QString path = m_dir.filePath(u"out-"_s + exportFileName(format));
        const auto exported = runToEnd(exportOwnCards(repository, format, path, ProgressReport{}));
        QVERIFY(exported.value && !exported.value->failure);
        QCOMPARE(exported.value->count, 1101);
        QVERIFY(exportResultText(*exported.value, path).startsWith(u"Экспортировано карточек: 1101 в "_s));

        // A fresh account for each format, so the expected 1100 inserts meet no leftover cards
        // from the previous format.
        const auto target = TestAccount::create(m_backend, u"export-target"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ImportResult imported =
            importFile(*target, PickedFile{exportFileName(format), file.size(), path});
        QVERIFY2(!imported.failure, qPrintable(imported.failure.value_or(QString())));
        QCOMPARE(imported.counts.inserted, 1100);
        // Importing the JSON or CSV export counts the note as a row without an address. Importing
        // the Netscape HTML export counts none.
        QCOMPARE(imported.counts.withoutAddress, format == ExportFormat::NetscapeHtml ? 0 : 1);
        std::map<std::string, Card> byUrl;
        for (const Card &card : ownCards(*target)) {
            byUrl[card.url] = card;
        }
        const Card &card = byUrl.at("https://example.test/42");
        QCOMPARE(card.title, std::string("card 42"));
        // The creation date survives the round trip, compared as formatDateTime text against the
        // date the seed used.
        QCOMPARE(formatDateTime(card.createdAt.toUtc()), seededCreatedAt(42));
    }
}

// Bad files must fail before anything is written. The final count of 0 checks that both refusals
// left the account empty.
void TstImportExportE2e::refusesBadFilesWithoutWriting() {
    const auto account = TestAccount::create(m_backend, u"import-bad"_s);
    const QByteArray cut = "[{\"id\":\"x\",\"url\":\"https://a.test\"";
    const ImportResult truncated = importFile(*account, writeFile(u"cut.json"_s, cut));
    QVERIFY(truncated.failure && truncated.failure->startsWith(u"Файл JSON повреждён"_s));
    // The CSV body holds bytes that are not valid UTF-8. It is refused with a message naming
    // UTF-8, rather than read with replacement characters.
    const ImportResult cp1251 =
        importFile(*account, writeFile(u"win.csv"_s, "url,title\nhttps://a.test,\xCF\xF0\n"));
    QVERIFY(cp1251.failure && cp1251.failure->contains(u"UTF-8"_s));
    QCOMPARE(ownCards(*account).size(), 0u);
}

QTEST_GUILESS_MAIN(TstImportExportE2e)
#include "tst_import_export_e2e.moc"
