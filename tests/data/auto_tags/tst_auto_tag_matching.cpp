// The auto-tag rule tables: which rules hold for which cards (blank values, trimming and
// lower-casing, the domain fallback, all and any), the tags a new card gets, and the writes of a
// bulk application (one per matching rule, in rule order, with the counts it reports).

#include "data/auto_tags/auto_tag_matching.h"
#include "support/run_to_end.h"

#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;
using tavrin::test::runToEnd;

namespace {

// Builds a RuleCondition by aggregate order: field, operator, value.
RuleCondition condition(RuleField field, RuleOperator op, std::string value) {
    return {field, op, std::move(value)};
}

// The defaults give an enabled rule that needs all its conditions, with the tag "t" and id "r".
// The positional bools are matchAll and then enabled, so `true, false` makes a disabled rule.
AutoTagRule rule(std::vector<RuleCondition> conditions, std::vector<std::string> tags = {"t"},
                 bool matchAll = true, bool enabled = true, std::string id = "r") {
    AutoTagRule r;
    r.id = std::move(id);
    r.enabled = enabled;
    r.matchAll = matchAll;
    r.conditions = std::move(conditions);
    r.tags = std::move(tags);
    return r;
}

// description and domain stay empty optionals unless given, which the matching tables use to tell
// "absent" apart from "empty".
Card card(std::string id, std::string url, std::string title = {},
          std::optional<std::string> description = {}, std::optional<std::string> domain = {}) {
    Card c;
    c.id = std::move(id);
    c.url = std::move(url);
    c.title = std::move(title);
    c.description = std::move(description);
    c.domain = std::move(domain);
    return c;
}

} // namespace

// These declarations let QTest columns and QFETCH carry the rule and optional strings through
// QVariant.
Q_DECLARE_METATYPE(tavrin::AutoTagRule)
Q_DECLARE_METATYPE(std::optional<QString>)

class TstAutoTagMatching : public QObject {
    Q_OBJECT

private slots:
    void domainOfUrl_data();
    void domainOfUrl();
    void matchesCard_data();
    void matchesCard();
    void autoTagsKeepOrderAndDropRepeats();
    void applyMakesOneWritePerMatchingRule_data();
    void applyMakesOneWritePerMatchingRule();
    void applyStopsAtAFailedWrite();
    void appliedMessage();
};

void TstAutoTagMatching::domainOfUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("domain");
    QTest::addRow("plain host") << "https://example.com/a"
                                << "example.com";
    QTest::addRow("capitals and www dropped") << "HTTPS://WWW.Example.COM/Path"
                                              << "example.com";
    QTest::addRow("www only at the start") << "https://sub.www.example.com"
                                           << "sub.www.example.com";
    QTest::addRow("port and credentials ignored") << "http://user:pw@host.test:8080/x"
                                                  << "host.test";
    QTest::addRow("no scheme: no host") << "example.com/path"
                                        << "";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("not a URL") << "ht tp://bad host"
                               << "";
    QTest::addRow("no host (mailto)") << "mailto:someone@example.com"
                                      << "";
    QTest::addRow("Cyrillic host as text") << "https://ПРИМЕР.рф/страница"
                                           << "пример.рф";
    QTest::addRow("punycode host shown in Unicode") << "https://xn--e1afmkfd.xn--p1ai/"
                                                    << "пример.рф";
}

void TstAutoTagMatching::domainOfUrl() {
    QFETCH(QString, url);
    QFETCH(QString, domain);
    QCOMPARE(tavrin::domainOfUrl(url), domain);
}

void TstAutoTagMatching::matchesCard_data() {
    QTest::addColumn<AutoTagRule>("rule");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<std::optional<QString>>("description");
    QTest::addColumn<std::optional<QString>>("domain");
    QTest::addColumn<bool>("matches");

    // `none` and `text` keep an absent value distinct from an empty one. The domain rows depend on
    // that difference.
    const auto none = std::optional<QString>();
    const auto text = [](const char *value) { return std::optional<QString>(QString::fromUtf8(value)); };
    using F = RuleField;
    using O = RuleOperator;

    // Each row is: rule, URL, title, description, stored domain, expected result.
    QTest::addRow("disabled rule") << rule({condition(F::url, O::contains, "a")}, {"t"}, true, false)
                                   << "https://a.test"
                                   << "" << none << none << false;
    // A rule with no conditions never matches, in either the all mode or the any mode.
    QTest::addRow("no conditions, all") << rule({}, {"t"}, true) << "https://a.test"
                                        << "" << none << none << false;
    QTest::addRow("no conditions, any") << rule({}, {"t"}, false) << "https://a.test"
                                        << "" << none << none << false;
    // A condition whose value is empty or only whitespace never holds. In all mode it sinks the
    // rule, and in any mode it cannot carry it.
    QTest::addRow("blank values never hold, all")
        << rule({condition(F::url, O::contains, ""), condition(F::title, O::contains, "   ")}, {"t"}, true)
        << "https://a.test"
        << "x" << none << none << false;
    QTest::addRow("blank values never hold, any")
        << rule({condition(F::url, O::contains, ""), condition(F::title, O::equals, " \t ")}, {"t"}, false)
        << "https://a.test"
        << "" << none << none << false;
    // The rule's value is trimmed and lower-cased, so " GITHUB " becomes "github" and is found in
    // the URL.
    QTest::addRow("value trimmed and lower-cased")
        << rule({condition(F::url, O::contains, " GITHUB ")}) << "https://github.com/x"
        << "" << none << none << true;
    // The card's text is lower-cased but not trimmed: " Qt" becomes " qt", which does not equal
    // "qt".
    QTest::addRow("tested text not trimmed")
        << rule({condition(F::title, O::equals, "qt")}) << "https://a.test"
        << " Qt" << none << none << false;
    QTest::addRow("tested text lower-cased")
        << rule({condition(F::title, O::equals, "qt")}) << "https://a.test"
        << "QT" << none << none << true;
    QTest::addRow("Cyrillic without regard to case")
        << rule({condition(F::title, O::contains, "ПРИВЕТ")}) << "https://a.test"
        << "Всем привет!" << none << none << true;
    QTest::addRow("domain from the URL when none stored")
        << rule({condition(F::domain, O::equals, "example.com")}) << "https://WWW.EXAMPLE.com/a"
        << "" << none << none << true;
    QTest::addRow("domain from the URL when the stored one is empty")
        << rule({condition(F::domain, O::equals, "example.com")}) << "https://www.example.com/a"
        << "" << none << text("") << true;
    QTest::addRow("stored domain used as it is, lower-cased")
        << rule({condition(F::domain, O::equals, "www.example.com")}) << "https://other.test"
        << "" << none << text("WWW.Example.com") << true;
    QTest::addRow("stored domain wins over the URL")
        << rule({condition(F::domain, O::equals, "example.com")}) << "https://example.com"
        << "" << none << text("www.example.com") << false;
    QTest::addRow("URL without scheme has no domain")
        << rule({condition(F::domain, O::contains, "example")}) << "example.com/path"
        << "" << none << none << false;
    // A missing description fails every operator, rather than being compared as empty text.
    QTest::addRow("no description: equals fails")
        << rule({condition(F::description, O::equals, "x")}) << "https://a.test"
        << "" << none << none << false;
    QTest::addRow("no description: contains fails")
        << rule({condition(F::description, O::contains, "x")}) << "https://a.test"
        << "" << none << none << false;
    QTest::addRow("starts with") << rule({condition(F::url, O::startsWith, "https://docs.")})
                                 << "https://docs.qt.io"
                                 << "" << none << none << true;
    QTest::addRow("ends with") << rule({condition(F::url, O::endsWith, ".PDF")}) << "https://a.test/b.pdf"
                               << "" << none << none << true;
    QTest::addRow("all: one fails") << rule({condition(F::url, O::contains, "qt"),
                                             condition(F::title, O::contains, "qml")},
                                            {"t"}, true)
                                    << "https://qt.io"
                                    << "Widgets" << none << none << false;
    QTest::addRow("all: every one holds")
        << rule({condition(F::url, O::contains, "qt"), condition(F::title, O::contains, "qml")}, {"t"}, true)
        << "https://qt.io"
        << "QML types" << none << none << true;
    QTest::addRow("any: one holds") << rule({condition(F::url, O::contains, "nothing"),
                                             condition(F::title, O::contains, "qml")},
                                            {"t"}, false)
                                    << "https://qt.io"
                                    << "QML" << none << none << true;
    QTest::addRow("any: a blank one does not decide")
        << rule({condition(F::url, O::contains, " "), condition(F::title, O::contains, "zzz")}, {"t"}, false)
        << "https://qt.io"
        << "QML" << none << none << false;
    QTest::addRow("all: a blank one fails the rule")
        << rule({condition(F::url, O::contains, "qt"), condition(F::title, O::contains, "")}, {"t"}, true)
        << "https://qt.io"
        << "QML" << none << none << false;
}

void TstAutoTagMatching::matchesCard() {
    QFETCH(AutoTagRule, rule);
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(std::optional<QString>, description);
    QFETCH(std::optional<QString>, domain);
    QFETCH(bool, matches);
    // The same row is checked through both overloads, first with loose attributes and then with a
    // Card built from them, so the two must agree on every case.
    QCOMPARE(tavrin::matchesCard(rule, url, title, description, domain), matches);
    // The card form agrees with the attribute form.
    const auto std = [](const std::optional<QString> &v) {
        return v ? std::optional<std::string>(v->toStdString()) : std::nullopt;
    };
    QCOMPARE(tavrin::matchesCard(
                 rule, card("c", url.toStdString(), title.toStdString(), std(description), std(domain))),
             matches);
}

void TstAutoTagMatching::autoTagsKeepOrderAndDropRepeats() {
    using F = RuleField;
    using O = RuleOperator;
    // Worked result: the card starts with {"a"}. Rule 1 adds "b" ("a" is already there), rule 2
    // does not match, rule 3 adds "c" ("b" repeats), rule 4 is disabled, and rule 5 adds "A". "A"
    // is kept beside "a", so repeats are found by exact, case-sensitive comparison.
    const std::vector<AutoTagRule> rules{
        rule({condition(F::url, O::contains, "qt")}, {"b", "a"}),
        rule({condition(F::url, O::contains, "nothing")}, {"x"}),
        rule({condition(F::url, O::contains, "qt")}, {"c", "b"}),
        rule({condition(F::url, O::contains, "qt")}, {"z"}, true, false),
        rule({condition(F::url, O::contains, "qt")}, {"A"}),
    };
    const std::vector<std::string> expected{"a", "b", "c", "A"};
    QCOMPARE(autoTagsForCard({"a"}, rules, QStringLiteral("https://qt.io"), QString()), expected);
    // Nothing matches: the card's own tags, unchanged.
    const std::vector<std::string> own{"k", "k2"};
    // With no matching rule, the result equals the card's own tags exactly.
    QCOMPARE(autoTagsForCard(own, rules, QStringLiteral("https://other.test"), QString()), own);
}

void TstAutoTagMatching::applyMakesOneWritePerMatchingRule_data() {
    QTest::addColumn<QList<AutoTagRule>>("rules");
    // Each expected write is "ids|tags", with both sides joined by commas in the order they were
    // passed to append.
    QTest::addColumn<QStringList>("writes"); // "ids|tags" per call
    QTest::addColumn<int>("rulesApplied");
    QTest::addColumn<int>("cardsTouched");

    using F = RuleField;
    using O = RuleOperator;
    const AutoTagRule none = rule({condition(F::url, O::contains, "nowhere")}, {"n"});
    const AutoTagRule qt = rule({condition(F::domain, O::equals, "qt.io")}, {"qt"});
    // Titles are lower-cased before the test, so "docs" matches "The docs" (card 2) and "Docs
    // elsewhere" (card 3).
    const AutoTagRule docs = rule({condition(F::title, O::contains, "docs")}, {"docs", "read"});

    QTest::addRow("nothing enabled") << QList<AutoTagRule>{rule({condition(F::url, O::contains, "qt")}, {"t"},
                                                                true, false)}
                                     << QStringList{} << 0 << 0;
    QTest::addRow("only the second matches")
        << QList<AutoTagRule>{none, qt} << QStringList{u"1,2,4|qt"_s} << 1 << 3;
    // cardsTouched is the union of matched cards, not the sum: {1,2,4} together with {2,3} gives
    // 4, not 5.
    QTest::addRow("two rules on overlapping cards")
        << QList<AutoTagRule>{qt, docs} << QStringList{u"1,2,4|qt"_s, u"2,3|docs,read"_s} << 2 << 4;
    // A rule with an empty tag list makes no write, yet it still adds 1 to rulesApplied and its 3
    // matched cards to cardsTouched.
    QTest::addRow("matching rule without tags writes nothing and still counts")
        << QList<AutoTagRule>{rule({condition(F::domain, O::equals, "qt.io")}, {})} << QStringList{} << 1
        << 3;
}

void TstAutoTagMatching::applyMakesOneWritePerMatchingRule() {
    QFETCH(QList<AutoTagRule>, rules);
    QFETCH(QStringList, writes);
    QFETCH(int, rulesApplied);
    QFETCH(int, cardsTouched);
    const std::vector<Card> cards{
        card("1", "https://qt.io/a", "Home"),
        card("2", "https://www.qt.io/b", "The docs"),
        card("3", "https://other.test", "Docs elsewhere"),
        card("4", "https://x.test", "Stored", std::nullopt, "qt.io"),
    };
    // The lambda captures the shared pointer, so every copy of append writes into the one log the
    // test reads afterwards.
    auto log = std::make_shared<QStringList>();
    AppendTags append = [log](std::vector<std::string> ids, std::vector<std::string> tags) -> QCoro::Task<> {
        QStringList idList;
        for (const std::string &id : ids) {
            idList << QString::fromStdString(id);
        }
        QStringList tagList;
        for (const std::string &tag : tags) {
            tagList << QString::fromStdString(tag);
        }
        log->append(idList.join(u',') + u'|' + tagList.join(u','));
        co_return;
    };
    // applyRulesToCards takes a std::vector, so the QList from the table is copied into one.
    const auto out = runToEnd(applyRulesToCards({rules.begin(), rules.end()}, cards, append));
    QVERIFY2(out.value, out.error.c_str());
    QCOMPARE(*log, writes);
    QCOMPARE(out.value->rulesApplied, rulesApplied);
    QCOMPARE(out.value->cardsTouched, cardsTouched);
}

void TstAutoTagMatching::applyStopsAtAFailedWrite() {
    using F = RuleField;
    using O = RuleOperator;
    // All three rules match the single card, so without a failure there would be three writes.
    const std::vector<AutoTagRule> rules{rule({condition(F::url, O::contains, "a")}, {"1"}),
                                         rule({condition(F::url, O::contains, "a")}, {"2"}),
                                         rule({condition(F::url, O::contains, "a")}, {"3"})};
    auto calls = std::make_shared<int>(0);
    AppendTags append = [calls](std::vector<std::string>, std::vector<std::string>) -> QCoro::Task<> {
        // The second write throws. The expected outcome is no result, the exception's text as the
        // error, and exactly two calls, so the third rule is never written.
        if (++*calls == 2) {
            throw std::runtime_error("refused");
        }
        co_return;
    };
    const auto out = runToEnd(applyRulesToCards(rules, {card("c", "https://a.test")}, append));
    QVERIFY(!out.value);
    QCOMPARE(out.error, std::string("refused"));
    QCOMPARE(*calls, 2);
}

void TstAutoTagMatching::appliedMessage() {
    // The argument is {rulesApplied, cardsTouched}. The zero case gives a separate "nothing
    // matched" sentence instead of zero counts.
    QCOMPARE(rulesAppliedMessage({1, 3}), QStringLiteral("Применено правил: 1 · закладок: 3"));
    QCOMPARE(rulesAppliedMessage({0, 0}), QStringLiteral("Ни одна закладка не подошла под правила"));
}

QTEST_GUILESS_MAIN(TstAutoTagMatching)
#include "tst_auto_tag_matching.moc"
