#pragma once

// Which conversions a file offers and what the result is called. Pictures are re-encoded on this
// machine into the other picture formats; the ten document kinds go to the converter service for
// a PDF; a PDF goes there for its text or a ZIP of its page images.

#include "models/attachment.h"

#include <QString>
#include <vector>

namespace tavrin {

struct ConversionOption {
    bool local = false; // re-encoded here rather than by the converter service
    QString label;      // the chooser's row
    QString target;     // the extension encoded here or sent as `to`

    bool operator==(const ConversionOption &) const = default;
};

// In the chooser's order; empty for a file that converts to nothing.
std::vector<ConversionOption> conversionOptionsFor(const Attachment &attachment);
// Whether the file's menu offers "Конвертировать".
bool canConvertAttachment(const Attachment &attachment);

// The source's name up to its last full stop (the whole name without one), "_страницы" when the
// target is png, then "." and the result's extension.
QString convertedFileName(const QString &sourceName, const QString &target, const QString &resultExtension);

} // namespace tavrin
