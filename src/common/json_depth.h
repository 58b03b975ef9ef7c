#pragma once

#include <QByteArrayView>

namespace tavrin {

// Whether no array or object in `text` nests deeper than `maxDepth` (strings skipped). The JSON
// writer and a parsed document's users recurse, so outside JSON is checked before it is parsed.
// The text need not be valid JSON: unbalanced or cut-off text still gets an answer.
bool jsonDepthWithin(QByteArrayView text, int maxDepth);

} // namespace tavrin
