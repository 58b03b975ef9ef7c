/*
 * Scans the bytes once, counting how deep the open brackets nest, and skips quoted strings.
 */
#include "common/json_depth.h"

namespace tavrin {

bool jsonDepthWithin(QByteArrayView text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                // The escape flag covers the next byte, so \" does not end the string and a
                // bracket inside a string is never counted.
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // It fails as soon as one opener goes past the limit. With maxDepth 1, "[[1]]" fails
            // at the second `[`.
            if (++depth > maxDepth) {
                return false;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // Stray closers never buy room for deeper nesting later on.
            --depth;
        }
    }
    return true;
}

} // namespace tavrin
