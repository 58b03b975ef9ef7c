#pragma once

// The one audio form the speech service takes: the application's recorder writes RIFF/WAVE with
// uncompressed PCM, 16,000 samples a second, one channel, 16 bits a sample.

#include <QByteArrayView>
#include <QString>

namespace tavrin::ai {

inline constexpr int kSpeechSampleRate = 16000;

struct WavCheck {
    // Empty when the bytes are such a file; else why not, in words for the caller.
    QString problem;
    // Where the samples start and how many bytes of them there are.
    qsizetype dataOffset = 0;
    qsizetype dataBytes = 0;
};

WavCheck checkSpeechWav(QByteArrayView bytes);

} // namespace tavrin::ai
