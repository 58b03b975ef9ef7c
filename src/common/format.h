#pragma once

// Byte counts as the Russian text the file lists show.

#include <QString>

namespace tavrin {

// Below 1024: the integer and " Б" ("512 Б"). Below 1024 x 1024: kibibytes with one decimal and
// " КБ" ("1.5 КБ"). Otherwise mebibytes with one decimal and " МБ" ("5.0 МБ"). The separator is
// always a point, whatever the system locale, and the tenth is rounded to nearest, so 1048575
// reads "1024.0 КБ". A negative count (a broken record, never a real size) keeps its integer and
// " Б" rather than being dressed up as a size.
QString formatFileSize(qint64 bytes);

} // namespace tavrin
