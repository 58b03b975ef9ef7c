#pragma once

// JSON written again with two spaces per level and its keys in the file's order, while it is
// read: no document is built, so a file of many megabytes costs its text and little more, and
// the first lines are known long before the last.

#include <QByteArray>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

struct JsonPrettyOptions {
    // Writing stops (no text) past this many bytes, or past this many levels of nesting.
    qsizetype maxBytes = 0;
    int maxDepth = 200;
    // Called once, when this many bytes are written, with what is written so far.
    qsizetype firstBytes = 0;
    std::function<void(std::string_view written)> onFirstBytes;
    // Writing stops (no text) once this is set.
    const std::atomic_bool *cancelled = nullptr;
};

// The text as the JSON library's own dump with an indent of 2 writes the parsed document (a key
// given twice in one object is written twice, as the file has it); none when `utf8` is no JSON
// or writing stopped. Neither reading nor writing recurses, whatever the nesting.
std::optional<std::string> writePrettyJson(const QByteArray &utf8, const JsonPrettyOptions &options);

} // namespace tavrin
