/*
 * Checks Selector::parse together with select and selectFirst against one fixed page. Every
 * element on the page carries a data-n label, so a result compares as its labels joined by spaces
 * in document order. A row may give a scope selector; the element it finds with selectFirst from
 * the document is then searched instead of the whole document. selectFirst must return the first
 * label of the same list. A second table lists selector texts that Selector::parse must reject by
 * throwing SelectorSyntaxError.
 */
#include "common/html/document.h"
#include "common/html/selector.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::html::Document;
using tavrin::html::Node;
using tavrin::html::Selector;
using tavrin::html::SelectorSyntaxError;

namespace {

// Every element carries a label in data-n; results are compared as their labels.
const QString fixture = uR"(
<div data-n="main" id="main" class="message  default">
  <p data-n="one" class="lead x">one</p>
  <div data-n="text" class="text"><p data-n="two">two</p><a data-n="nav" href="/x" role="navigation">l</a></div>
  <section data-n="sec"><p data-n="deep" id="deep"><span data-n="span" class="message">s</span></p></section>
</div>
<p data-n="out" class="message">out</p>
<input data-n="input" disabled>
<a data-n="anchor" name="foo" title="a b">anchor</a>
)"_s;

QString labels(const std::vector<Node *> &nodes) {
    QStringList names;
    for (const Node *node : nodes)
        names << node->attributeOr(u"data-n");
    // Joining with single spaces turns an empty result into an empty string, which matches the
    // rows that expect QString().
    return names.join(u' ');
}

} // namespace

class TstHtmlSelector : public QObject {
    Q_OBJECT

private slots:
    void selects_data();
    void selects();
    void rejectsUnsupportedSyntax_data();
    void rejectsUnsupportedSyntax();
};

void TstHtmlSelector::selects_data() {
    QTest::addColumn<QString>("scope"); // a selector for the element searched in; empty: the document
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("expected");

    // Results span the whole page, including the p that comes after #main.
    QTest::addRow("type") << QString() << u"p"_s << u"one two deep out"_s;
    QTest::addRow("type is case-insensitive") << QString() << u"SECTION"_s << u"sec"_s;
    QTest::addRow("universal inside a scope") << u"#deep"_s << u"*"_s << u"span"_s;
    // The class attribute holds two spaces between its names, and .default must still match.
    QTest::addRow("class among several, extra spaces") << QString() << u".default"_s << u"main"_s;
    QTest::addRow("class anywhere") << QString() << u".message"_s << u"main span out"_s;
    QTest::addRow("class compound with type") << QString() << u"div.message.default"_s << u"main"_s;
    QTest::addRow("class compound needs all classes") << QString() << u"p.lead.missing"_s << QString();
    QTest::addRow("class is case-sensitive") << QString() << u".Message"_s << QString();
    QTest::addRow("id") << QString() << u"#deep"_s << u"deep"_s;
    // span#deep matches nothing, so the group gives only the p.
    QTest::addRow("type and id") << QString() << u"span#deep, p#deep"_s << u"deep"_s;
    QTest::addRow("attribute present") << QString() << u"[href]"_s << u"nav"_s;
    QTest::addRow("attribute present without value") << QString() << u"[disabled]"_s << u"input"_s;
    QTest::addRow("attribute names ignore case") << QString() << u"INPUT[DISABLED]"_s << u"input"_s;
    QTest::addRow("type with attribute") << QString() << u"a[href]"_s << u"nav"_s;
    QTest::addRow("attribute value bare") << QString() << u"[role=navigation]"_s << u"nav"_s;
    QTest::addRow("attribute value single-quoted") << QString() << u"[role='navigation']"_s << u"nav"_s;
    QTest::addRow("attribute value double-quoted with space")
        << QString() << u"[title=\"a b\"]"_s << u"anchor"_s;
    QTest::addRow("attribute value must match whole") << QString() << u"[class=lead]"_s << QString();
    QTest::addRow("attribute value is case-sensitive") << QString() << u"[role=Navigation]"_s << QString();
    QTest::addRow("descendant") << QString() << u"div p"_s << u"one two deep"_s;
    QTest::addRow("child") << QString() << u"div > p"_s << u"one two"_s;
    QTest::addRow("child without spaces") << QString() << u"div>p"_s << u"one two"_s;
    QTest::addRow("child chain") << QString() << u"#main > div > p"_s << u"two"_s;
    // Matching runs from the span upward through p#deep to the section, whose parent must be a
    // div. The descendant steps may pass over ancestors that do not match.
    QTest::addRow("descendant needs backtracking") << QString() << u"div > section p span"_s << u"span"_s;
    QTest::addRow("child then descendant") << QString() << u"#main > section span"_s << u"span"_s;
    QTest::addRow("groups come out in document order") << QString() << u"a, p.lead"_s << u"one nav anchor"_s;
    // p and .lead both match "one", but it is listed once.
    QTest::addRow("group member matching twice counts once")
        << QString() << u"p, .lead"_s << u"one two deep out"_s;
    QTest::addRow("search inside one element") << u".text"_s << u"p, a"_s << u"two nav"_s;
    // Only descendants are searched, so #main itself is not among the div results.
    QTest::addRow("scope itself is not a result") << u"#main"_s << u"div"_s << u"text"_s;
    // #main lies outside the .text scope but still counts as an ancestor of two.
    QTest::addRow("ancestors outside the scope count") << u".text"_s << u"#main p"_s << u"two"_s;
}

void TstHtmlSelector::selects() {
    QFETCH(QString, scope);
    QFETCH(QString, selector);
    QFETCH(QString, expected);

    const Document document = Document::parse(fixture);
    const Node *searched = &document.root();
    // An empty scope means the search starts at the document root.
    if (!scope.isEmpty())
        searched = document.selectFirst(Selector::parse(scope));
    QVERIFY(searched != nullptr);
    QCOMPARE(labels(searched->select(Selector::parse(selector))), expected);
    const Node *first = searched->selectFirst(Selector::parse(selector));
    // section(u' ', 0, 0) takes the first expected label. When expected is empty, it matches the
    // empty string given for a null result.
    QCOMPARE(first == nullptr ? QString() : first->attributeOr(u"data-n"), expected.section(u' ', 0, 0));
}

void TstHtmlSelector::rejectsUnsupportedSyntax_data() {
    QTest::addColumn<QString>("selector");
    // The rows cover empty text, dangling or doubled commas, unclosed or valueless attribute
    // brackets, dangling combinators, and an empty class or id. They also cover a pseudo-class,
    // sibling combinators and the ~= operator, all of which the parser rejects.
    for (const char16_t *text :
         {u"", u"  ", u"p,", u",p", u"p,,a", u"[x", u"[x=]", u"[=x]", u"[x='y]", u"p >", u"> p", u"div..a",
          u"#", u".", u"a:hover", u"p ~ q", u"p + q", u"[x~=y]"})
        QTest::addRow("selector <%s>", QString::fromUtf16(text).toUtf8().constData())
            << QString::fromUtf16(text);
}

void TstHtmlSelector::rejectsUnsupportedSyntax() {
    QFETCH(QString, selector);
    // The row passes only when parsing throws SelectorSyntaxError; no exception at all fails it.
    QVERIFY_THROWS_EXCEPTION(SelectorSyntaxError, Selector::parse(selector));
}

QTEST_GUILESS_MAIN(TstHtmlSelector)
#include "tst_html_selector.moc"
