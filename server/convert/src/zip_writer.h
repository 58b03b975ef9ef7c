#pragma once

// A ZIP archive of files stored as they are (no compression: page images are compressed
// already). Enough for the page images of one document: fewer than 65,535 files and less than
// 4 GiB in all.

#include <QByteArray>
#include <QString>
#include <vector>

namespace tavrin::convert {

struct ZipEntry {
    QString name; // plain ASCII file name
    QByteArray data;
};

QByteArray storedZip(const std::vector<ZipEntry> &entries);

} // namespace tavrin::convert
