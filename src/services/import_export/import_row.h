#pragma once

// What every bookmark reader produces: one bookmark as read from a file, before it is checked
// against the user's cards and turned into a row of table `bookmarks`.

#include "models/date_time.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavrin {

struct ImportRow {
    QString url{};
    QString title{};
    QString description{};
    std::optional<DateTime> createdAt{}; // an instant (UTC) when the file names one
    QStringList tags{};
    std::optional<QString> cover{};

    bool operator==(const ImportRow &) const = default;
};

// The rows of one file and what was left out while reading it.
struct ParsedBookmarks {
    std::vector<ImportRow> rows{};
    int withoutWebAddress = 0; // no address, or one that is not http(s)
    int badRows = 0;           // entries that could not be read at all
};

// A file that cannot be imported: not the format it claims, cut off, not UTF-8, too large. The
// message is for the user, in Russian.
class ImportFileError : public std::runtime_error {
public:
    explicit ImportFileError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Only these are imported: anything else (javascript:, file:, custom schemes) would later be
// handed to the system when the card is opened. The test is on the text as written.
inline bool isWebAddress(const QString &text) {
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

} // namespace tavrin
