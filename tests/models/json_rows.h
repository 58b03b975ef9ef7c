#pragma once

#include <QByteArray>
#include <QStringList>
#include <nlohmann/json.hpp>

// A test row: `base` with the keys of `patch` set (null included) and `removed` keys taken out.
inline nlohmann::ordered_json patchedRow(const nlohmann::ordered_json &base, const QByteArray &patch,
                                         const QStringList &removed = {}) {
    nlohmann::ordered_json row = base;
    if (!patch.isEmpty()) {
        const nlohmann::ordered_json changes = nlohmann::ordered_json::parse(patch.toStdString());
        for (const auto &[key, value] : changes.items()) {
            row[key] = value;
        }
    }
    for (const QString &key : removed) {
        row.erase(key.toStdString());
    }
    return row;
}

inline QByteArray dumped(const nlohmann::ordered_json &json) {
    return QByteArray::fromStdString(json.dump());
}
