/*
 * Records the default audio input into a WAV file. start() checks that no recording is running,
 * that an input exists, and that it supports the speech format; it then creates the file and
 * starts a QAudioSource that pushes samples through WavSink straight into the WavFileWriter.
 * stop() detaches the recording, stops the source, and writes the final header sizes. Whenever the
 * header or any write failed, the file is deleted and no path is returned.
 */
#include "platform/audio/microphone_recorder.h"

#include "platform/audio/wav_file.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <stdexcept>

namespace tavrin {

namespace {

// Hands the samples QAudioSource pushes straight on to the WAV file.
class WavSink : public QIODevice {
public:
    // Holds a reference only, so the writer must outlive the sink; Recording's member order
    // guarantees that.
    explicit WavSink(WavFileWriter &writer)
        : m_writer(writer) {}

    bool failed() const noexcept { return m_failed; }

protected:
    // The device is write-only, so reading always reports an error.
    qint64 readData(char *, qint64) override { return -1; }
    // A failed append returns -1 to the audio source and also sets a lasting flag, because stop()
    // must discard a file with a gap in it.
    qint64 writeData(const char *data, qint64 size) override {
        if (!m_writer.append(data, size)) {
            m_failed = true;
            return -1;
        }
        return size;
    }

private:
    WavFileWriter &m_writer;
    bool m_failed = false;
};

// Matches WavFileWriter's default PcmFormat of 16000 Hz, 1 channel and 16 bits, so the header
// describes the samples actually written.
QAudioFormat speechFormat() {
    QAudioFormat format;
    format.setSampleRate(16'000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

// Members are destroyed in reverse order: source first, then sink, then writer. That way nothing
// writes into a sink or writer that is already gone.
struct MicrophoneRecorder::Recording {
    explicit Recording(const QString &path)
        : writer(path)
        , sink(writer) {}

    WavFileWriter writer;
    WavSink sink;
    std::unique_ptr<QAudioSource> source;
};

MicrophoneRecorder::MicrophoneRecorder() = default;

// Stopping the source halts writes before the members are destroyed; an unfinished file is then
// only closed, keeping its zero-size header.
MicrophoneRecorder::~MicrophoneRecorder() {
    if (m_recording && m_recording->source) {
        m_recording->source->stop();
    }
}

// Reports only whether a default input device exists.
bool MicrophoneRecorder::hasPermission() {
    return !QMediaDevices::defaultAudioInput().isNull();
}

void MicrophoneRecorder::start(const QString &path) {
    if (m_recording) {
        throw std::runtime_error("запись уже идёт");
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        throw std::runtime_error("микрофон не найден");
    }
    const QAudioFormat format = speechFormat();
    if (!device.isFormatSupported(format)) {
        throw std::runtime_error("микрофон не записывает 16 кГц моно");
    }
    // The writer opens with NewOnly, so an existing file at the path makes open fail and is left
    // untouched.
    auto recording = std::make_unique<Recording>(path);
    if (!recording->writer.open()) {
        throw std::runtime_error("не удалось создать файл: " + recording->writer.errorString().toStdString());
    }
    recording->sink.open(QIODevice::WriteOnly);
    recording->source = std::make_unique<QAudioSource>(device, format);
    recording->source->start(&recording->sink);
    // On a start error the source is dropped before the file is finished and removed, so no sample
    // can arrive after the deletion.
    if (recording->source->error() != QAudio::NoError) {
        recording->source.reset();
        recording->writer.finish();
        QFile::remove(path);
        throw std::runtime_error("устройство записи не запустилось");
    }
    // The recording is stored only after every check has passed, so a throw leaves the recorder
    // idle and ready for another start.
    m_recording = std::move(recording);
}

std::optional<QString> MicrophoneRecorder::stop() {
    if (!m_recording) {
        return std::nullopt;
    }
    // Moving out first clears m_recording on every return path, including a failed one.
    const std::unique_ptr<Recording> recording = std::move(m_recording);
    recording->source->stop();
    recording->source.reset();
    const QString path = recording->writer.path();
    // A bad header and a failed sample write are both treated as no recording at all.
    if (!recording->writer.finish() || recording->sink.failed()) {
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

} // namespace tavrin
