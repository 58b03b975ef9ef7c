#include "format.h"

namespace tavrin {

QString formatFileSize(qint64 bytes) {
    constexpr qint64 kibi = 1024;
    constexpr qint64 mebi = kibi * kibi;
    if (bytes < kibi) {
        return QString::number(bytes) + QStringLiteral(" Б");
    }
    // QString::number is locale-independent: the point stays a point on a Russian desktop.
    if (bytes >= mebi) {
        return QString::number(static_cast<double>(bytes) / mebi, 'f', 1) + QStringLiteral(" МБ");
    }
    return QString::number(static_cast<double>(bytes) / kibi, 'f', 1) + QStringLiteral(" КБ");
}

} // namespace tavrin
