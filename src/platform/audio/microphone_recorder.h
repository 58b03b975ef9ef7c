#pragma once

// The audio recorder of this machine: the default audio input through Qt Multimedia's
// QAudioSource, 16 kHz mono 16-bit PCM written into a WAV file as it arrives. Qt's input has no
// automatic gain, echo cancellation or noise suppression of its own.

#include "platform/audio/audio_recorder.h"

#include <memory>

namespace tavrin {

class MicrophoneRecorder : public AudioRecorder {
public:
    MicrophoneRecorder();
    ~MicrophoneRecorder() override;

    bool hasPermission() override;
    void start(const QString &path) override;
    std::optional<QString> stop() override;

private:
    struct Recording;
    std::unique_ptr<Recording> m_recording;
};

} // namespace tavrin
