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

#include <QByteArray>
#include <QStringView>

namespace tavrin::html::detail {

QByteArray parserInput(QStringView html, int maxDepth);

} // namespace tavrin::html::detail
