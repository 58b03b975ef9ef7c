#include "zip_writer.h"

#include <QDateTime>
#include <QtEndian>
#include <zlib.h>

namespace tavrin::convert {

namespace {

void put16(QByteArray &out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

struct DosTime {
    quint16 time;
    quint16 date;
};

DosTime dosTimeNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)),
            quint16(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day())};
}

// The fields local and central headers share, from "version needed" to the name's length.
void putCommon(QByteArray &out, const ZipEntry &entry, quint32 crc, DosTime when) {
    put16(out, 10); // version needed: stored files
    put16(out, 0);  // flags
    put16(out, 0);  // method: stored
    put16(out, when.time);
    put16(out, when.date);
    put32(out, crc);
    put32(out, quint32(entry.data.size())); // compressed size
    put32(out, quint32(entry.data.size())); // size
    put16(out, quint16(entry.name.toLatin1().size()));
}

} // namespace

QByteArray storedZip(const std::vector<ZipEntry> &entries) {
    const DosTime when = dosTimeNow();
    QByteArray out;
    QByteArray central;
    for (const ZipEntry &entry : entries) {
        const QByteArray name = entry.name.toLatin1();
        const quint32 crc = quint32(
            ::crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())));
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        putCommon(out, entry, crc, when);
        put16(out, 0); // extra field length
        out.append(name);
        out.append(entry.data);

        put32(central, 0x02014b50);
        put16(central, 20); // made by: MS-DOS compatible, 2.0
        putCommon(central, entry, crc, when);
        put16(central, 0); // extra field length
        put16(central, 0); // comment length
        put16(central, 0); // disk number
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central.append(name);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0); // this disk
    put16(out, 0); // disk with the central directory
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0); // comment length
    return out;
}

} // namespace tavrin::convert
