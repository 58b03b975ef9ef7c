// The html5lib tree-construction suite (document cases, scripting off) run through
// Document::parse and written back in the suite's tree format. The parse follows the standard as
// Gumbo 0.10.1 implemented it; the cases where the standard changed later are listed in
// html5lib-known-failures.txt with their reason. Any other failing case fails this test; a
// listed case that passes is reported so that the list can shrink.

#include "common/html/document.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using tavrin::html::Attribute;
using tavrin::html::Document;
using tavrin::html::Node;

namespace {

// One case from a .dat file. id is the file name and the case's 1-based number; data is the input
// markup with its lines joined again by newlines; expected is the #document section with trailing
// empty lines removed. fragment and scriptOn mark cases that suite() skips.
struct Case {
    QString id; // file:ordinal
    QString data;
    QString expected;
    bool fragment = false;
    bool scriptOn = false;
};

// Cases are separated by an empty line before "#data"; text in a case may hold empty lines too.
std::vector<Case> readCases(const QString &path) {
    // An unreadable file gives an empty list, not an error, so its cases simply do not run.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::vector<Case> cases;
    const QString name = QFileInfo(path).fileName();
    QString section;
    QStringList data;
    QStringList document;
    // Puts the collected data and document lines into the latest case. It runs before each new
    // case starts and once after the last line. The empty lines that separate cases would
    // otherwise end up at the end of expected, so they are stripped.
    const auto finish = [&] {
        if (cases.empty())
            return;
        Case &last = cases.back();
        last.data = data.join(u'\n');
        while (!document.isEmpty() && document.back().isEmpty())
            document.removeLast();
        last.expected = document.join(u'\n');
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // A "#data" line starts a case only at the top of the file or after an empty line.
        if (line == u"#data" && (i == 0 || lines[i - 1].isEmpty())) {
            finish();
            // The number is cases.size() + 1 before the push, so the first case of tests1.dat gets
            // the id "tests1.dat:1"; fragment and scriptOn start false.
            cases.push_back(Case{u"%1:%2"_s.arg(name).arg(cases.size() + 1), {}, {}});
            data.clear();
            document.clear();
            section = line;
            continue;
        }
        // Lines before the first "#data" belong to no case.
        if (cases.empty())
            continue;
        // In #data every line up to "#errors" is markup, even one starting with '#'. Once in
        // #document, every line until the next case header is tree text, so '#' lines there are
        // kept. In any other section, lines only matter if they start a new section.
        if (section == u"#data") {
            if (line == u"#errors")
                section = line;
            else
                data.append(line);
        } else if (section == u"#document") {
            document.append(line);
        } else if (line.startsWith(u'#')) {
            section = line;
            // Flags are ORed, so a case stays marked once any of its headers is #document-fragment
            // or #script-on.
            cases.back().fragment = cases.back().fragment || line == u"#document-fragment";
            cases.back().scriptOn = cases.back().scriptOn || line == u"#script-on";
        }
    }
    // The last case has no following "#data" to trigger finish, so it is finished here.
    finish();
    return cases;
}

// Attributes of svg and math elements that the parser puts in a namespace.
QString attributeNameString(const Node &element, const QString &name) {
    static const QSet<QString> namespaced{
        u"xlink:actuate"_s, u"xlink:arcrole"_s, u"xlink:href"_s, u"xlink:role"_s, u"xlink:show"_s,
        u"xlink:title"_s,   u"xlink:type"_s,    u"xml:lang"_s,   u"xml:space"_s,  u"xmlns:xlink"_s};
    // On HTML elements every name prints as parsed, even xml:lang.
    if (element.elementNamespace() == Node::Namespace::Html)
        return name;
    if (name == u"xmlns")
        return u"xmlns xmlns"_s;
    // For example, xlink:href prints as "xlink href": prefix and local name are separated by a
    // space.
    if (namespaced.contains(name))
        return QString(name).replace(u':', u' ');
    return name;
}

// Depth 2 gives "|" followed by five spaces: two for the marker and four for the indent.
void writeLine(QString &out, int depth, const QString &text) {
    out += u"| "_s + QString(depth * 2, u' ') + text + u'\n';
}

// The suite's format: one node a line, indented two spaces a level, attributes sorted below
// their element, the contents of a template under a "content" line.
QString treeFormat(const Document &document) {
    QString out;
    struct Item {
        const Node *node;
        int depth;
    };
    std::vector<Item> stack;
    // Children are pushed last to first, so popping returns them in document order. The same is
    // done for every node below, which gives a depth-first pre-order walk without recursion.
    for (const Node *child = document.root().lastChild(); child != nullptr; child = child->previousSibling())
        stack.push_back({child, 0});
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        // Normally children sit one level deeper. An HTML template's children sit two levels
        // deeper, under its "content" line.
        int childDepth = depth + 1;
        switch (node->kind()) {
        case Node::Kind::DocumentType: {
            QString line = u"<!DOCTYPE "_s + node->data();
            const QString publicId = node->attributeOr(u"publicid");
            const QString systemId = node->attributeOr(u"systemid");
            // Ids print only when at least one is non-empty. Both are then quoted, so a missing
            // one shows as "".
            if (!publicId.isEmpty() || !systemId.isEmpty())
                line += u" \""_s + publicId + u"\" \""_s + systemId + u'"';
            writeLine(out, depth, line + u'>');
            break;
        }
        case Node::Kind::Element: {
            const QString prefix = node->elementNamespace() == Node::Namespace::Svg      ? u"svg "_s
                                   : node->elementNamespace() == Node::Namespace::MathMl ? u"math "_s
                                                                                         : QString();
            writeLine(out, depth, u'<' + prefix + node->tagName() + u'>');
            std::vector<std::pair<QString, QString>> attributes;
            for (const Attribute &attribute : node->attributes())
                attributes.emplace_back(attributeNameString(*node, attribute.name), attribute.value);
            // Pairs sort by name, then by value.
            std::sort(attributes.begin(), attributes.end());
            for (const auto &[name, value] : attributes)
                writeLine(out, depth + 1, name + u"=\""_s + value + u'"');
            // Only an HTML template gets the content line; an svg element named template does not.
            if (node->isElement(u"template") && node->elementNamespace() == Node::Namespace::Html) {
                writeLine(out, depth + 1, u"content"_s);
                childDepth = depth + 2;
            }
            break;
        }
        case Node::Kind::Text:
            writeLine(out, depth, u'"' + node->data() + u'"');
            break;
        case Node::Kind::Comment:
            writeLine(out, depth, u"<!-- "_s + node->data() + u" -->"_s);
            break;
        // The document node itself is never pushed, so it prints nothing.
        case Node::Kind::Document:
            break;
        }
        for (const Node *child = node->lastChild(); child != nullptr; child = child->previousSibling())
            stack.push_back({child, childDepth});
    }
    // Drops the final newline so the output matches expected, which has no trailing empty line. On
    // empty output this does nothing.
    out.chop(1);
    return out;
}

// A missing list gives an empty set, so every failing case then counts as new.
QSet<QString> knownFailures(const QString &path) {
    QSet<QString> ids;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    // "reason | case case ...", comments start with '#'.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'#') || !line.contains(u'|'))
            continue;
        // section(u'|', -1) takes the text after the last '|', so a reason may itself contain '|';
        // ids are split on spaces.
        for (const QString &id : line.section(u'|', -1).split(u' ', Qt::SkipEmptyParts))
            ids.insert(id);
    }
    return ids;
}

} // namespace

class TstHtml5libTreeConstruction : public QObject {
    Q_OBJECT

private slots:
    void suite();
};

// entryList sorts the files by name, so case ids and the order of reports stay stable.
void TstHtml5libTreeConstruction::suite() {
    const QDir folder(QStringLiteral(TAVRIN_HTML5LIB_DIR));
    const QStringList files = folder.entryList({u"*.dat"_s}, QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(u"no .dat files in "_s + folder.path()));
    const QSet<QString> known = knownFailures(QStringLiteral(TAVRIN_HTML5LIB_KNOWN_FAILURES));

    int run = 0;
    int passed = 0;
    QStringList newFailures;
    QStringList nowPassing;
    for (const QString &file : files) {
        for (const Case &test : readCases(folder.filePath(file))) {
            // Document::parse takes only the markup, so fragment cases and scripting-on cases are
            // skipped.
            if (test.fragment || test.scriptOn)
                continue;
            ++run;
            const QString actual = treeFormat(Document::parse(test.data));
            if (actual == test.expected) {
                ++passed;
                // A listed case that passes only gives a warning, so the list can be trimmed
                // later.
                if (known.contains(test.id))
                    nowPassing.append(test.id);
            } else if (!known.contains(test.id)) {
                newFailures.append(u"%1\n#data\n%2\n#expected\n%3\n#actual\n%4\n"_s.arg(
                    test.id, test.data, test.expected, actual));
            }
        }
    }
    qInfo("html5lib tree construction: %d of %d document cases pass (%d known failures)", passed, run,
          int(known.size()));
    if (!nowPassing.isEmpty())
        qWarning("listed as failing but passing now: %s", qPrintable(nowPassing.join(u", ")));
    // A run below 1000 means the folder or the file format was wrong, not that the parser passed.
    QVERIFY2(run > 1000, "the suite was not read");
    // Each failure in full (the first ones), then the verdict.
    for (const QString &failure : newFailures.mid(0, 100))
        qWarning("%s", qPrintable(failure));
    QVERIFY2(newFailures.isEmpty(), qPrintable(u"%1 new failures"_s.arg(newFailures.size())));
}

QTEST_GUILESS_MAIN(TstHtml5libTreeConstruction)
#include "tst_html5lib_tree_construction.moc"
