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

inline QStringList toQStringList(const std::vector<std::string> &texts) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string &text : texts) {
        result.append(QString::fromStdString(text));
    }
    return result;
}

} // namespace tavrin
