/*
 * Builds the 44-byte WAV header and writes a WAV file incrementally. open() writes a header with
 * zero sizes, append() adds samples and counts their bytes, and finish() seeks back to rewrite the
 * header with the real count before closing. The calls must come in that order; append and finish
 * both refuse a file that is not open.
 */
#include "platform/audio/wav_file.h"

#include <QtEndian>
#include <limits>

namespace tavrin {

namespace {

void appendLe32(QByteArray &bytes, quint32 value) {
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendLe16(QByteArray &bytes, quint16 value) {
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

// A WAV file counts its sizes in 32 bits.
constexpr qint64 kMaxDataBytes = std::numeric_limits<quint32>::max() - 36;

} // namespace

QByteArray wavHeader(quint32 dataBytes, PcmFormat format) {
    // Block align is bytes per frame: 1 channel × 16 bits / 8 = 2, which gives a byte rate of
    // 16000 × 2 = 32000.
    const int blockAlign = format.channels * format.bitsPerSample / 8;
    QByteArray header;
    header.reserve(44);
    header.append("RIFF", 4);
    // 36 covers "WAVE" (4), the fmt chunk head (8), its body (16) and the data chunk head (8);
    // with the 8 bytes of "RIFF" and this field, the header comes to 44.
    appendLe32(header, 36 + dataBytes);
    header.append("WAVE", 4);
    header.append("fmt ", 4);
    appendLe32(header, 16);
    appendLe16(header, 1); // PCM
    appendLe16(header, quint16(format.channels));
    appendLe32(header, quint32(format.sampleRate));
    appendLe32(header, quint32(format.sampleRate * blockAlign));
    appendLe16(header, quint16(blockAlign));
    appendLe16(header, quint16(format.bitsPerSample));
    header.append("data", 4);
    appendLe32(header, dataBytes);
    return header;
}

WavFileWriter::WavFileWriter(QString path, PcmFormat format)
    : m_path(std::move(path))
    , m_format(format)
    , m_file(m_path) {}

WavFileWriter::~WavFileWriter() {
    if (m_file.isOpen()) {
        m_file.close();
    }
}

bool WavFileWriter::open() {
    // NewOnly fails when anything already exists at the path, and the permissions restrict the
    // file to its owner.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    // Sizes of zero until finish() knows them.
    return m_file.write(wavHeader(0, m_format)) == 44;
}

bool WavFileWriter::append(const char *samples, qint64 size) {
    // The cap check runs before writing, so finish() can cast the count to quint32 without it
    // wrapping.
    if (!m_file.isOpen() || m_dataBytes + size > kMaxDataBytes) {
        return false;
    }
    const qint64 written = m_file.write(samples, size);
    // A write error returns -1, so only positive counts are added; a short write is counted but
    // still reported as failure.
    if (written > 0) {
        m_dataBytes += written;
    }
    return written == size;
}

bool WavFileWriter::finish() {
    if (!m_file.isOpen()) {
        return false;
    }
    // Sizes are patched in place at offset 0; both the write and the flush must succeed, and the
    // file is closed regardless.
    const bool written = m_file.seek(0) && m_file.write(wavHeader(quint32(m_dataBytes), m_format)) == 44;
    const bool flushed = m_file.flush();
    m_file.close();
    return written && flushed;
}

} // namespace tavrin
