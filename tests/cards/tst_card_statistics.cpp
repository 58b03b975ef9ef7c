#include "cards/core/statistics/card_statistics.h"
#include "models/format_error.h"

#include <QTest>

using namespace tavrin;
using Json = nlohmann::ordered_json;

namespace {

// The computation's clock: noon UTC on a fixed day.
const DateTime kNow = parseDateTime("2026-03-10T12:00:00.000Z");

Json row(const std::string &createdAt, Json extra = Json::object()) {
    Json card{{"id", "x"},
              {"url", ""},
              {"domain", nullptr},
              {"tags", nullptr},
              {"type", "link"},
              {"is_favorite", false},
              {"created_at", createdAt}};
    for (auto &[key, value] : extra.items()) {
        card[key] = value;
    }
    return card;
}

const std::string kOld = "2025-01-01T00:00:00.000Z";

// "name:count,name:count" of a top list.
QString entriesText(const std::vector<StatisticsEntry> &entries) {
    QStringList parts;
    for (const StatisticsEntry &entry : entries) {
        parts << entry.name + QLatin1Char(':') + QString::number(entry.count);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

class TstCardStatistics : public QObject {
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void badCreationTimeFails_data();
    void badCreationTimeFails();
    void hostOfUrl_data();
    void hostOfUrl();
};

void TstCardStatistics::figures_data() {
    QTest::addColumn<QByteArray>("rows");   // JSON
    QTest::addColumn<QList<int>>("counts"); // total, links, notes, favourites, last 30 days
    QTest::addColumn<QString>("domains");
    QTest::addColumn<QString>("tags");

    QTest::newRow("no cards") << QByteArray("[]") << QList<int>{0, 0, 0, 0, 0} << ""
                              << "";

    Json notes =
        Json::array({row(kOld, {{"type", "note"}}), row(kOld, {{"type", "note"}, {"tags", {"idea"}}})});
    QTest::newRow("only notes") << QByteArray::fromStdString(notes.dump()) << QList<int>{2, 0, 2, 0, 0} << ""
                                << "idea:1";

    // Exactly 30 × 24 hours before is out; a second later is in; a second earlier is out.
    Json edge = Json::array({row("2026-02-08T12:00:00.000Z"), row("2026-02-08T12:00:01.000Z"),
                             row("2026-02-08T11:59:59.000Z"), row("2026-02-08T15:00:00+03:00")});
    QTest::newRow("exactly 30 days") << QByteArray::fromStdString(edge.dump()) << QList<int>{4, 4, 0, 0, 1}
                                     << ""
                                     << "";

    // Eight domains with distinct counts 8..1: the one with a single card is not listed.
    Json eight = Json::array();
    for (int d = 0; d < 8; ++d) {
        for (int n = 0; n < 8 - d; ++n) {
            eight.push_back(row(kOld, {{"domain", "d" + std::to_string(d) + ".test"}}));
        }
    }
    QTest::newRow("eight domains") << QByteArray::fromStdString(eight.dump()) << QList<int>{36, 36, 0, 0, 0}
                                   << "d0.test:8,d1.test:7,d2.test:6,d3.test:5,d4.test:4,d5.test:3,d6.test:2"
                                   << "";

    Json twice =
        Json::array({row(kOld, {{"tags", {"dev", "dev", "news"}}}), row(kOld, {{"tags", {"news"}}})});
    QTest::newRow("duplicate tag counts twice")
        << QByteArray::fromStdString(twice.dump()) << QList<int>{2, 2, 0, 0, 0} << ""
        << "dev:2,news:2";

    // Only a real true is a favourite; other types stand for absent values.
    Json odd = Json::array({row(kOld, {{"is_favorite", true}}), row(kOld, {{"is_favorite", "true"}}),
                            row(kOld, {{"is_favorite", 1}}), row(kOld, {{"tags", "dev"}, {"type", 7}}),
                            row(kOld, {{"tags", {"ok", 3, nullptr}}})});
    QTest::newRow("values of other types")
        << QByteArray::fromStdString(odd.dump()) << QList<int>{5, 5, 0, 1, 0} << ""
        << "ok:1";

    // An empty or missing stored domain falls back to the host of the address, "www." kept.
    Json hosts = Json::array({row(kOld, {{"url", "https://WWW.Example.test/a"}}),
                              row(kOld, {{"url", "https://www.example.test/b"}, {"domain", ""}}),
                              row(kOld, {{"url", "https://other.test/"}, {"domain", "stored.test"}}),
                              row(kOld, {{"url", "no address"}})});
    QTest::newRow("domain from the address")
        << QByteArray::fromStdString(hosts.dump()) << QList<int>{4, 4, 0, 0, 0}
        << "www.example.test:2,stored.test:1"
        << "";

    // Equal counts keep the order in which they first appeared.
    Json ties = Json::array({row(kOld, {{"tags", {"b", "a"}}}), row(kOld, {{"tags", {"c", "a"}}})});
    QTest::newRow("ties in arrival order")
        << QByteArray::fromStdString(ties.dump()) << QList<int>{2, 2, 0, 0, 0} << ""
        << "a:2,b:1,c:1";
}

void TstCardStatistics::figures() {
    QFETCH(QByteArray, rows);
    QFETCH(QList<int>, counts);
    QFETCH(QString, domains);
    QFETCH(QString, tags);

    const CardStatistics figures = computeStatistics(Json::parse(rows.toStdString()), kNow);
    QCOMPARE((QList<int>{figures.total, figures.links, figures.notes, figures.favorites, figures.last30Days}),
             counts);
    QCOMPARE(entriesText(figures.topDomains), domains);
    QCOMPARE(entriesText(figures.topTags), tags);
}

void TstCardStatistics::badCreationTimeFails_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::newRow("unparsable") << QByteArray(R"([{"created_at":"yesterday"}])");
    QTest::newRow("missing") << QByteArray(R"([{"type":"link"}])");
    QTest::newRow("not a text") << QByteArray(R"([{"created_at":17}])");
    QTest::newRow("row not an object") << QByteArray(R"([[]])");
    QTest::newRow("not a list") << QByteArray(R"({"created_at":"2026-01-01T00:00:00Z"})");
}

void TstCardStatistics::badCreationTimeFails() {
    QFETCH(QByteArray, rows);
    QVERIFY_THROWS_EXCEPTION(FormatError, computeStatistics(Json::parse(rows.toStdString()), kNow));
}

void TstCardStatistics::hostOfUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain") << "https://example.test/path?q=1"
                           << "example.test";
    QTest::newRow("upper case, www kept") << "HTTP://WWW.Example.TEST"
                                          << "www.example.test";
    QTest::newRow("user and port") << "https://me@host.test:8080/x"
                                   << "host.test";
    QTest::newRow("cyrillic") << "https://Пример.рф/"
                              << "пример.рф";
    QTest::newRow("punycode shown as text") << "https://xn--e1afmkfd.xn--p1ai/"
                                            << "пример.рф";
    QTest::newRow("no scheme") << "example.test/path"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstCardStatistics::hostOfUrl() {
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(tavrin::hostOfUrl(url), host);
}

QTEST_GUILESS_MAIN(TstCardStatistics)
#include "tst_card_statistics.moc"
