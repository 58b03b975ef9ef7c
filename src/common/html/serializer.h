#pragma once

// HTML serialisation after the HTML standard's fragment serialisation: void elements without an
// end tag, script/style content as it stands, `&`, no-break space, `<` and `>` escaped in text,
// `&`, no-break space and `"` escaped in attribute values.

#include <QString>

namespace tavrin::html {

class Node;

QString serializeChildren(const Node &node);
QString serializeNode(const Node &node);

} // namespace tavrin::html
