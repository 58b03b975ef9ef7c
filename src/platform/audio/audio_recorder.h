#pragma once

// The recorder the dictation button drives: whether there is a microphone to record from, and one
// recording at a time into a WAV file (16 kHz, mono, 16-bit PCM). A fake stands in for it in
// tests.

#include <QString>
#include <optional>

namespace tavrin {

class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    // Whether the microphone may be used; false when the machine has no audio input.
    virtual bool hasPermission() = 0;
    // Starts recording into a new file at `path`. Throws std::runtime_error with the reason (in
    // Russian, shown after "Запись недоступна: ") when it cannot.
    virtual void start(const QString &path) = 0;
    // Stops; the finished file's path, or none when nothing was recorded.
    virtual std::optional<QString> stop() = 0;
};

} // namespace tavrin
