#pragma once

// Where a sentence ends inside a line: after ".", "!", "?" or "…" and white space, except after
// the abbreviations and initials of Russian and English texts.

#include <QString>

namespace tavrin::ai {

// Whether the terminator run s[from, to) (ending before white space or the end) closes a
// sentence; `next` is the first character after the white space, or s.size().
bool endsSentence(const QString &s, qsizetype from, qsizetype to, qsizetype next);

} // namespace tavrin::ai
