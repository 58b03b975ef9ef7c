#pragma once

#include <string_view>

namespace tavrin {

// The UTF-8 text without leading and trailing white space: ASCII white space and the Unicode
// space separators (no-break space, ideographic space, ...), line and paragraph separators,
// NEL and the byte-order mark.
std::string_view trimWhiteSpace(std::string_view text);

} // namespace tavrin
