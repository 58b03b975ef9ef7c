// The auto-tag rule editor's rules as tables, and its condition rows: each row keeps its own
// condition when another row is removed.

#include "organisation/core/auto_tags/rule_editor.h"
#include "organisation/core/auto_tags/rule_editor_state.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

namespace {

RuleCondition condition(RuleField field, RuleOperator op, std::string value) {
    return RuleCondition{field, op, std::move(value)};
}

// A saved rule whose values differ from a new rule's defaults (disabled, any-match, sort order 5,
// one condition, two tags), so tests can tell whether the editor kept or replaced each one.
AutoTagRule storedRule() {
    AutoTagRule rule;
    rule.id = "rule-1";
    rule.userId = "owner-1";
    rule.name = "GitHub";
    rule.enabled = false;
    rule.matchAll = false;
    rule.sortOrder = 5;
    rule.conditions = {condition(RuleField::domain, RuleOperator::contains, "github")};
    rule.tags = {"dev", "code"};
    rule.createdAt = parseDateTime("2025-05-01T10:00:00Z");
    rule.updatedAt = parseDateTime("2025-05-02T10:00:00Z");
    return rule;
}

QStringList textsOf(const std::vector<std::string> &tags) {
    QStringList list;
    for (const std::string &tag : tags) {
        list << QString::fromStdString(tag);
    }
    return list;
}

} // namespace

class TstRuleEditor : public QObject {
    Q_OBJECT

private slots:
    void parseTags_data();
    void parseTags();
    void canSave_data();
    void canSave();
    void summary_data();
    void summary();
    void buildNewRule();
    void buildEditedRule();
    void startValues();
    void removingTheMiddleRowKeepsTheOthers();
    void removeAndChoices();
};

// From these rows: tags are split on commas, trimmed and lower-cased (Cyrillic too). Empty and
// repeated tags are dropped, the first occurrence keeps its place, and blanks inside a tag stay.
void TstRuleEditor::parseTags_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("repeats, case and blanks") << "Dev, dev ,,News" << QStringList{u"dev"_s, u"news"_s};
    QTest::newRow("commas and blanks only") << " , ,, " << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("cyrillic lower-cased") << "Чтение, ЧТЕНИЕ, код" << QStringList{u"чтение"_s, u"код"_s};
    QTest::newRow("order kept") << "b, a, b, c" << QStringList{u"b"_s, u"a"_s, u"c"_s};
    QTest::newRow("inner blanks kept") << "machine  learning" << QStringList{u"machine  learning"_s};
}

void TstRuleEditor::parseTags() {
    QFETCH(QString, text);
    QFETCH(QStringList, tags);
    QCOMPARE(textsOf(parseRuleTags(text)), tags);
}

// Saving needs a non-blank name, at least one condition with a non-blank value and at least one
// tag after parsing. Blank conditions beside a filled one do not block it.
void TstRuleEditor::canSave_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<bool>("canSave");
    QTest::newRow("complete") << "GitHub" << QStringList{u"github"_s} << "dev" << true;
    QTest::newRow("blank name") << "   " << QStringList{u"github"_s} << "dev" << false;
    QTest::newRow("only blank values") << "GitHub" << QStringList{u""_s, u"  "_s} << "dev" << false;
    QTest::newRow("one value of three") << "GitHub" << QStringList{u""_s, u"x"_s, u" "_s} << "dev" << true;
    QTest::newRow("tags of commas and blanks") << "GitHub" << QStringList{u"github"_s} << " , ," << false;
}

void TstRuleEditor::canSave() {
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    QFETCH(QString, tags);
    QFETCH(bool, canSave);
    // Starts from a new rule's values and then replaces its default condition, so only this row's
    // values decide.
    RuleEditorValues editor = ruleEditorValuesFor(std::nullopt);
    editor.name = name;
    editor.tagsText = tags;
    editor.conditions.clear();
    for (const QString &value : values) {
        editor.conditions.push_back(condition(RuleField::url, RuleOperator::contains, value.toStdString()));
    }
    QCOMPARE(canSaveRule(editor), canSave);
}

// Conditions are joined with И when all must match and with ИЛИ otherwise. An empty list gives the
// fixed "no conditions" text whatever matchAll is.
void TstRuleEditor::summary_data() {
    QTest::addColumn<bool>("matchAll");
    QTest::addColumn<int>("conditions");
    QTest::addColumn<QString>("summary");
    QTest::newRow("any") << false << 2 << "Домен содержит \"news\" ИЛИ Заголовок начинается с \"Daily\"";
    QTest::newRow("all") << true << 2 << "Домен содержит \"news\" И Заголовок начинается с \"Daily\"";
    QTest::newRow("none") << true << 0 << "Нет условий";
    QTest::newRow("the other labels") << true << 4
                                      << "Домен содержит \"news\" И Заголовок начинается с \"Daily\" И URL = "
                                         "\"https://a.test\" И Описание заканчивается на \"!\"";
}

void TstRuleEditor::summary() {
    QFETCH(bool, matchAll);
    QFETCH(int, conditions);
    QFETCH(QString, summary);
    const std::vector<RuleCondition> all{condition(RuleField::domain, RuleOperator::contains, "news"),
                                         condition(RuleField::title, RuleOperator::startsWith, "Daily"),
                                         condition(RuleField::url, RuleOperator::equals, "https://a.test"),
                                         condition(RuleField::description, RuleOperator::endsWith, "!")};
    AutoTagRule rule;
    rule.matchAll = matchAll;
    // Takes the first `conditions` entries of the four, so 0 gives an empty list.
    rule.conditions.assign(all.begin(), all.begin() + conditions);
    QCOMPARE(ruleSummary(rule), summary);
}

// For a new rule, the name is trimmed and the tags are parsed. The condition whose value is only
// blanks is dropped, while the other values stay untrimmed. The id stays empty, sortOrder is 0 and
// both times are set to now.
void TstRuleEditor::buildNewRule() {
    RuleEditorValues editor = ruleEditorValuesFor(std::nullopt);
    editor.name = u"  News  "_s;
    editor.tagsText = u"Dev, dev ,,News"_s;
    editor.conditions = {condition(RuleField::domain, RuleOperator::contains, " News "),
                         condition(RuleField::title, RuleOperator::contains, "   "),
                         condition(RuleField::url, RuleOperator::endsWith, ".ru")};
    const DateTime now = parseDateTime("2026-01-01T00:00:00Z");
    // For a new rule the owner comes from this argument.
    const AutoTagRule rule = buildRuleFromEditor(editor, QStringLiteral("me"), now);
    QCOMPARE(rule.id, std::string());
    QCOMPARE(rule.userId, std::string("me"));
    QCOMPARE(rule.sortOrder, 0);
    QCOMPARE(rule.name, std::string("News"));
    QVERIFY(rule.enabled && rule.matchAll);
    // The blank condition goes; the others keep their values as typed.
    QCOMPARE(rule.conditions.size(), std::size_t(2));
    QCOMPARE(rule.conditions[0].value, std::string(" News "));
    QCOMPARE(rule.conditions[1].field, RuleField::url);
    QCOMPARE(textsOf(rule.tags), (QStringList{u"dev"_s, u"news"_s}));
    QCOMPARE(rule.createdAt, now);
    QCOMPARE(rule.updatedAt, now);
}

// For an edited rule, the id, owner, sortOrder and createdAt come from the stored rule, not from
// the owner passed in; only updatedAt becomes now.
void TstRuleEditor::buildEditedRule() {
    const AutoTagRule stored = storedRule();
    RuleEditorValues editor = ruleEditorValuesFor(stored);
    editor.name = u"Git"_s;
    editor.enabled = true;
    const DateTime now = parseDateTime("2026-01-01T00:00:00Z");
    const AutoTagRule rule = buildRuleFromEditor(editor, QStringLiteral("someone-else"), now);
    QCOMPARE(rule.id, stored.id);
    QCOMPARE(rule.userId, stored.userId);
    QCOMPARE(rule.sortOrder, stored.sortOrder);
    QCOMPARE(rule.createdAt, stored.createdAt);
    QCOMPARE(rule.updatedAt, now);
    QCOMPARE(rule.name, std::string("Git"));
    QVERIFY(rule.enabled && !rule.matchAll);
    // The stored tags went into the editor as "dev, code" and come back in the same order.
    QCOMPARE(textsOf(rule.tags), (QStringList{u"dev"_s, u"code"_s}));
}

// A new rule starts with an empty name and tags, matching all, enabled, and one empty
// domain-contains row. A stored rule with no conditions still gets one row.
void TstRuleEditor::startValues() {
    const RuleEditorValues fresh = ruleEditorValuesFor(std::nullopt);
    QVERIFY(fresh.name.isEmpty() && fresh.tagsText.isEmpty() && fresh.matchAll && fresh.enabled);
    QCOMPARE(fresh.conditions,
             (std::vector<RuleCondition>{condition(RuleField::domain, RuleOperator::contains, "")}));
    const RuleEditorValues edited = ruleEditorValuesFor(storedRule());
    QCOMPARE(edited.tagsText, QStringLiteral("dev, code"));
    AutoTagRule bare = storedRule();
    bare.conditions.clear();
    QCOMPARE(ruleEditorValuesFor(bare).conditions.size(), std::size_t(1));

    // The heading says "new" until startWith is given a stored rule.
    RuleEditorState state;
    QCOMPARE(state.heading(), QStringLiteral("Новое правило"));
    state.startWith(QVariant::fromValue(storedRule()));
    QCOMPARE(state.heading(), QStringLiteral("Редактировать"));
    QCOMPARE(state.name(), QStringLiteral("GitHub"));
}

// Rows are addressed by the keys from keyAt, not by row numbers. After a removal, each remaining
// key still reaches its own row, even though the last row moved from 2 to 1.
void TstRuleEditor::removingTheMiddleRowKeepsTheOthers() {
    RuleEditorState state;
    // The tester checks the model's change signals for consistency through every step below.
    QAbstractItemModelTester tester(state.conditions(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    state.addCondition();
    state.addCondition();
    RuleConditionsModel *rows = state.conditions();
    QCOMPARE(rows->rowCount(), 3);
    const int first = rows->keyAt(0);
    const int middle = rows->keyAt(1);
    const int last = rows->keyAt(2);
    state.setConditionValue(first, QStringLiteral("one"));
    state.setConditionValue(middle, QStringLiteral("two"));
    state.setConditionValue(last, QStringLiteral("three"));
    state.setConditionField(last, QStringLiteral("title"));

    state.removeCondition(middle);
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->keyAt(0), first);
    QCOMPARE(rows->keyAt(1), last);
    QCOMPARE(rows->index(0).data(RuleConditionsModel::ValueRole).toString(), QStringLiteral("one"));
    QCOMPARE(rows->index(1).data(RuleConditionsModel::ValueRole).toString(), QStringLiteral("three"));
    QCOMPARE(rows->index(1).data(RuleConditionsModel::FieldRole).toString(), QStringLiteral("title"));
    // An edit through the last row's key still reaches the last row.
    state.setConditionValue(last, QStringLiteral("three!"));
    // values() lists conditions by current row, so the edit made through the last row's key lands
    // at index 1.
    QCOMPARE(state.values().conditions[1].value, std::string("three!"));
    QCOMPARE(state.values().conditions[0].value, std::string("one"));

    // Removing the first of three leaves the second and third with their own values.
    state.addCondition();
    const int added = rows->keyAt(2);
    state.setConditionValue(added, QStringLiteral("four"));
    // With rows keyed first, last and added, removing first moves both others up by one, and each
    // keeps its own value.
    state.removeCondition(first);
    QCOMPARE(rows->index(0).data(RuleConditionsModel::ValueRole).toString(), QStringLiteral("three!"));
    QCOMPARE(rows->index(1).data(RuleConditionsModel::ValueRole).toString(), QStringLiteral("four"));
}

// Removing the only row is refused, and rowCount stays 1. With two rows either can go, until one
// is left.
void TstRuleEditor::removeAndChoices() {
    RuleEditorState state;
    RuleConditionsModel *rows = state.conditions();
    // With one condition nothing can be removed; after adding a second both can, until one is left.
    QVERIFY(!state.canRemoveConditions());
    state.removeCondition(rows->keyAt(0));
    QCOMPARE(rows->rowCount(), 1);
    state.addCondition();
    QVERIFY(state.canRemoveConditions());
    state.removeCondition(rows->keyAt(0));
    QCOMPARE(rows->rowCount(), 1);
    QVERIFY(!state.canRemoveConditions());
    // Unknown choices change nothing.
    const int key = rows->keyAt(0);
    // The test expects choices the editor does not know to leave the row as it was.
    state.setConditionOperator(key, QStringLiteral("matches"));
    state.setConditionField(key, QStringLiteral("Domain"));
    QCOMPARE(state.values().conditions[0], condition(RuleField::domain, RuleOperator::contains, ""));
    state.setConditionOperator(key, QStringLiteral("endsWith"));
    QCOMPARE(state.values().conditions[0].op, RuleOperator::endsWith);
    // The save button follows the input.
    QVERIFY(!state.canSave());
    state.setName(QStringLiteral("x"));
    state.setTagsText(QStringLiteral("a"));
    QVERIFY(!state.canSave());
    state.setConditionValue(key, QStringLiteral("y"));
    QVERIFY(state.canSave());
    // builtRule returns the rule wrapped in a QVariant; the tag text "a" becomes the one tag "a".
    const AutoTagRule built = state.builtRule().value<AutoTagRule>();
    QCOMPARE(built.conditions.size(), std::size_t(1));
    QCOMPARE(built.tags, std::vector<std::string>{"a"});
}

QTEST_GUILESS_MAIN(TstRuleEditor)
#include "tst_rule_editor.moc"
