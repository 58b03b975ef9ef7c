/*
 * Checks that a byte buffer is a RIFF/WAVE file in the one speech format and locates its samples.
 * After the 12-byte file header it walks the chunks in order: a "fmt " chunk must match PCM, one
 * channel, `kSpeechSampleRate` and 16 bits, and the first "data" chunk after it ends the walk. On
 * success `problem` is empty and the offset and byte count of the samples are set. On failure
 * `problem` holds a sentence for the caller and the offsets stay zero.
 */
#include "wav_check.h"

#include <QtEndian>

namespace tavrin::ai {

namespace {

quint32 le32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

quint16 le16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

WavCheck refused(const char *why) {
    return WavCheck{QString::fromLatin1(why)};
}

} // namespace

WavCheck checkSpeechWav(QByteArrayView bytes) {
    // The header is "RIFF", a 4-byte size that is not checked, then "WAVE".
    if (bytes.size() < 12 || bytes.first(4) != "RIFF" || bytes.sliced(8, 4) != "WAVE") {
        return refused("the body is not a RIFF/WAVE file");
    }
    bool formatSeen = false;
    qsizetype at = 12;
    // Every chunk moves the position forward by at least its 8-byte head, so this ends.
    while (at + 8 <= bytes.size()) {
        const QByteArrayView id = bytes.sliced(at, 4);
        // The unsigned 32-bit size is held in 64 bits, so `body + size` below stays exact even for
        // sizes near 4 GiB.
        const qint64 size = le32(bytes, at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            // The 16 format bytes hold: format tag at 0, channels at 2, sample rate at 4, byte
            // rate at 8, block align at 12, and bits per sample at 14.
            if (size < 16 || body + 16 > bytes.size()) {
                return refused("the format chunk is cut short");
            }
            if (le16(bytes, body) != 1) {
                return refused("the audio must be uncompressed PCM");
            }
            if (le16(bytes, body + 2) != 1) {
                return refused("the audio must have one channel");
            }
            if (le32(bytes, body + 4) != kSpeechSampleRate) {
                return refused("the audio must have 16000 samples a second");
            }
            // For 16-bit mono the block align must be 2 and the byte rate 2 × 16000 = 32000. Every
            // field has to agree, not only the bit depth.
            if (le16(bytes, body + 14) != 16 || le16(bytes, body + 12) != 2 ||
                le32(bytes, body + 8) != 2 * kSpeechSampleRate) {
                return refused("the audio must have 16 bits a sample");
            }
            formatSeen = true;
        } else if (id == "data") {
            if (!formatSeen) {
                return refused("the samples come before their format");
            }
            // The comparison is written against the bytes remaining after the chunk head, with
            // `body` never above `bytes.size()` here.
            if (size > bytes.size() - body) {
                return refused("the samples are cut short");
            }
            if (size % 2 != 0) {
                return refused("the samples end in half a sample");
            }
            // The first data chunk that passes is the answer; any chunks after it are not looked
            // at.
            return WavCheck{QString(), body, qsizetype(size)};
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    // The walk ran out of whole chunk heads without reaching a data chunk.
    return refused(formatSeen ? "the file holds no samples" : "the file has no format chunk");
}

} // namespace tavrin::ai
