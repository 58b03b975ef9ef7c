#pragma once

// The state behind the microphone button of the card editor. A first press records the
// microphone into "<temp>/tavrin_stt_<ms>.wav"; a second press (or the length limit) stops, reads
// and deletes the file, sends it to speech-to-text and hands the text on (recognized). Messages go
// to the snack bar while the button is there. When the button goes away during a recording, the
// recording stops and its file is deleted: the user's voice never stays in the temporary folder.

#include "platform/audio/audio_recorder.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>

namespace tavrin {

class SnackBarController;

// The path of a new recording: the temporary folder, "/tavrin_stt_", the time in milliseconds.
QString dictationFilePath(const QString &folder, qint64 msecsSinceEpoch);

class DictationState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged)
    Q_PROPERTY(bool transcribing READ transcribing NOTIFY stateChanged)

public:
    using Transcriber = std::function<QCoro::Task<QString>(QByteArray)>;

    explicit DictationState(QObject *parent = nullptr);
    ~DictationState() override;

    bool recording() const noexcept { return m_recording; }
    bool transcribing() const noexcept { return m_transcribing; }

    // Tests: a fake recorder and service, another folder and a shorter limit. By default the
    // machine's microphone and the speech-to-text service of the scope are used.
    void setRecorder(std::unique_ptr<AudioRecorder> recorder);
    void setTranscriber(Transcriber transcriber) { m_transcriber = std::move(transcriber); }
    void setFolder(QString folder) { m_folder = std::move(folder); }
    void setLengthLimit(std::chrono::milliseconds limit);
    // The file of the recording in progress (empty when none).
    const QString &recordingPath() const noexcept { return m_path; }

    // The button's press: start when idle, stop and send when recording; ignored while sending.
    Q_INVOKABLE void toggle();
    QCoro::Task<> stopAndTranscribe();

signals:
    void stateChanged();
    void recognized(const QString &text);

private:
    void startRecording();
    void setState(bool recording, bool transcribing);
    void showMessage(const QString &text) const;
    AudioRecorder &recorder();

    std::unique_ptr<AudioRecorder> m_recorder;
    Transcriber m_transcriber;
    QPointer<SnackBarController> m_snackBars;
    QString m_folder;
    QString m_path;
    QTimer m_limit;
    qint64 m_lastStamp = 0;
    bool m_recording = false;
    bool m_transcribing = false;
};

} // namespace tavrin
