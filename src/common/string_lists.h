#pragma once

// Lists of texts between Qt and the records (whose ids are std::string).

#include <QStringList>
#include <string>
#include <vector>

namespace tavrin {

inline std::vector<std::string> toStdStrings(const QStringList &texts) {
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString &text : texts) {
        result.push_back(text.toStdString());
    }
    return result;
}

} // namespace tavrin
