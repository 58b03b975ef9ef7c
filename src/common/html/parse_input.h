#pragma once

// The UTF-8 text handed to the tree builder, with the two rewrites that keep it safe on hostile
// pages. Both leave the tree unchanged for any page a browser shows normally.
//
// - Nesting: the tree builder scans its stack of open elements on most tags, so a page of a
//   hundred thousand unclosed elements would take minutes. A light scan follows the tags,
//   estimates the depth each start tag opens at and, past `maxDepth`, closes the element right
//   after its start tag and drops its own end tag: its content then follows it as its sibling,
//   the way browsers flatten elements past their own depth limit. The estimate errs towards deep
//   (it does not model every implied end tag), which can only flatten a page sooner.
// - Numeric character references: a reference past U+10FFFF must read as U+FFFD, but the tree
//   builder overflows on huge numbers and writes bytes that are not UTF-8 (or a wrong
//   character); such references are rewritten to name U+FFFD, wherever they stand.

//
// Apart from those, the content of script and style elements may be taken out: the tree builder
// reads such content one character at a time through all its stages, and it is often most of a
// page's bytes, while the text itself only has to be placed in the element. Only content that
// the tree builder would keep exactly as written is taken out (no comment openers that change
// how a script ends, no characters it would replace), and the tree copy checks that each cut
// belongs to an HTML script or style element left empty; when one does not, the page is parsed
// again whole.

#include <QByteArray>
#include <QStringView>
#include <vector>

namespace tavrin::html::detail {

// The content of one script or style element taken out of the parser's text.
struct RawTextCut {
    qsizetype at; // where the element's end tag starts in the parser's text
    QByteArray content;
};

struct ParserInput {
    QByteArray text;
    std::vector<RawTextCut> cuts; // in the order of `at`
};

ParserInput parserInput(QStringView html, int maxDepth, bool cutRawText);

} // namespace tavrin::html::detail
