#pragma once

// HTML serialisation after the HTML standard's fragment serialisation: void elements without an
// end tag, script/style content as it stands, `&`, no-break space, `<` and `>` escaped in text,
// `&`, no-break space and `"` escaped in attribute values. Only HTML elements can be void or raw
// text: inside `svg` and `math` a `style` or `br` is an ordinary element.

#include <QString>

namespace tavrin::html {

class Node;

QString serializeChildren(const Node &node);
QString serializeNode(const Node &node);

} // namespace tavrin::html
