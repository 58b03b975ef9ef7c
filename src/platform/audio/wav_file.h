#pragma once

// WAV files of 16-bit PCM as the speech-to-text service takes them: the 44-byte RIFF header, and a
// file written as the samples arrive whose header gets its sizes when it is finished.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tavrin {

struct PcmFormat {
    int sampleRate = 16'000;
    int channels = 1;
    int bitsPerSample = 16;
};

// The canonical header for `dataBytes` bytes of samples: "RIFF", 36 + data, "WAVE", a 16-byte
// "fmt " chunk (PCM, channels, rate, byte rate, block align, bits) and the "data" chunk's head.
QByteArray wavHeader(quint32 dataBytes, PcmFormat format = {});

// Writes one WAV file. The file is made anew (an existing file or link at the path is refused) and
// readable by its owner only: it holds the user's voice in a folder other users share.
class WavFileWriter {
public:
    explicit WavFileWriter(QString path, PcmFormat format = {});
    ~WavFileWriter();

    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;

    // False with errorString() when the file cannot be made.
    bool open();
    bool append(const char *samples, qint64 size);
    // Writes the sizes into the header and closes; false when that failed.
    bool finish();

    const QString &path() const noexcept { return m_path; }
    qint64 dataBytes() const noexcept { return m_dataBytes; }
    QString errorString() const { return m_file.errorString(); }

private:
    QString m_path;
    PcmFormat m_format;
    QFile m_file;
    qint64 m_dataBytes = 0;
};

} // namespace tavrin
