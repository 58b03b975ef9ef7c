// The backend's statistics answer read as figures: a well-formed answer, and every other shape
// refused rather than shown.

#include "cards/core/statistics/card_statistics.h"
#include "models/format_error.h"

#include <QTest>

using namespace tavrin;
using Json = nlohmann::ordered_json;

class TstCardStatistics : public QObject {
    Q_OBJECT

private slots:
    void wellFormed();
    void otherShapesFail_data();
    void otherShapesFail();
};

void TstCardStatistics::wellFormed() {
    // A well-formed answer holds plain counts plus top lists of [name, count] pairs.
    const Json answer = Json::parse(R"({"total": 10, "notes": 3, "favorites": 2, "last_30_days": 4,
        "top_domains": [["a.test", 5], ["b.test", 2]], "top_tags": [["dev", 12], ["<b>x</b>", 1]]})");
    const CardStatistics figures = statisticsFromJson(answer);
    QCOMPARE(figures.total, 10);
    QCOMPARE(figures.notes, 3);
    // Links are not sent by the backend; they are derived as total minus notes, 10 − 3 = 7.
    QCOMPARE(figures.links, 7);
    QCOMPARE(figures.favorites, 2);
    QCOMPARE(figures.last30Days, 4);
    QCOMPARE(figures.topDomains,
             (std::vector<StatisticsEntry>{{QStringLiteral("a.test"), 5}, {QStringLiteral("b.test"), 2}}));
    // A tag counts on a card as often as it stands there, so it may exceed the total.
    QCOMPARE(figures.topTags.front().count, 12);
    // Tag names come through as raw text, and markup is kept verbatim.
    QCOMPARE(figures.topTags.back().name, QStringLiteral("<b>x</b>"));

    // An answer of all zeros and empty lists must equal a default-constructed CardStatistics.
    const CardStatistics empty = statisticsFromJson(Json::parse(
        R"({"total": 0, "notes": 0, "favorites": 0, "last_30_days": 0, "top_domains": [], "top_tags": []})"));
    QCOMPARE(empty, CardStatistics{});
}

void TstCardStatistics::otherShapesFail_data() {
    QTest::addColumn<QByteArray>("answer");
    // The helper starts from a valid answer and changes one key. A discarded Json value acts as
    // the marker for removing that key instead of setting it.
    const auto with = [](const char *key, Json value) {
        Json answer = Json::parse(R"({"total": 10, "notes": 3, "favorites": 2, "last_30_days": 4,
            "top_domains": [["a.test", 5]], "top_tags": [["dev", 2]]})");
        if (value.is_discarded()) {
            answer.erase(key);
        } else {
            answer[key] = std::move(value);
        }
        return QByteArray::fromStdString(answer.dump());
    };
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("total missing") << with("total", Json(Json::value_t::discarded));
    QTest::newRow("total a text") << with("total", "10");
    QTest::newRow("total a fraction") << with("total", 10.5);
    QTest::newRow("negative") << with("favorites", -1);
    // There are 11 notes against a total of 10, so the counts contradict each other.
    QTest::newRow("more notes than cards") << with("notes", 11);
    // Three billion does not fit in a 32-bit int, whose maximum is 2147483647.
    QTest::newRow("total past the int range") << with("total", 3'000'000'000LL);
    QTest::newRow("top list not a list") << with("top_domains", Json::object());
    // Eight entries are refused, while the valid answers above carry one or two.
    QTest::newRow("top list too long") << with(
        "top_tags",
        Json::array({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}, {"h", 1}}));
    QTest::newRow("entry without count") << with("top_tags", Json::array({Json::array({"a"})}));
    QTest::newRow("entry name not a text") << with("top_domains", Json::array({Json::array({1, 1})}));
    // A domain counted 11 times against a total of 10 cards is refused.
    QTest::newRow("domain count past the total")
        << with("top_domains", Json::array({Json::array({"a", 11})}));
}

void TstCardStatistics::otherShapesFail() {
    QFETCH(QByteArray, answer);
    // Every row's bytes are parsed back into Json, and the conversion must throw FormatError
    // rather than return figures.
    QVERIFY_THROWS_EXCEPTION(FormatError, statisticsFromJson(Json::parse(answer.toStdString())));
}

QTEST_GUILESS_MAIN(TstCardStatistics)
#include "tst_card_statistics.moc"
