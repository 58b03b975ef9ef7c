/*
 * Runs the record-then-transcribe cycle of a dictation button. A first toggle records into a
 * uniquely named WAV file in m_folder and arms a single-shot timer. A second toggle, or the
 * timeout, calls stopAndTranscribe, which reads and deletes the file, awaits the transcriber and
 * then either emits recognized or shows a snack-bar message. The recorder is created as a
 * microphone on first use unless one was set, and the transcriber and snack bar come from the
 * ProviderScope current at construction. recording and transcribing change together through
 * setState, which emits stateChanged only on a real change.
 */
#include "content/ai/dictation_state.h"

#include "common/qml/snack_bar_controller.h"
#include "content/settings/tool_services.h"
#include "platform/audio/microphone_recorder.h"
#include "platform/state/provider_scope.h"
#include "services/ai/speech_to_text_client.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tavrin {

namespace {

// A recording stops and is sent after this long: a longer one would hardly upload and be
// recognised within the service's minute.
constexpr std::chrono::minutes kDictationLengthLimit{5};

} // namespace

QString dictationFilePath(const QString &folder, qint64 msecsSinceEpoch) {
    return folder + QStringLiteral("/tavrin_stt_") + QString::number(msecsSinceEpoch) +
           QStringLiteral(".wav");
}

DictationState::DictationState(QObject *parent)
    : QObject(parent)
    , m_folder(QDir::tempPath()) {
    // Without a scope both stay empty: messages are dropped and stopAndTranscribe reports a
    // connection failure.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_snackBars = scope->get<SnackBarController>();
        if (const ToolServices *services = scope->get<ToolServices>()) {
            // The client reads its options before it first waits, so a temporary one will do.
            m_transcriber = [options = services->speech()](QByteArray wav) -> QCoro::Task<QString> {
                return SpeechToTextClient(options).transcribeAudio(std::move(wav));
            };
        }
    }
    m_limit.setSingleShot(true);
    m_limit.setInterval(kDictationLengthLimit);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        // A timeout after the recording has already ended does nothing.
        if (m_recording) {
            stopAndTranscribe();
        }
    });
}

DictationState::~DictationState() {
    // Only an unfinished recording leaves a file behind; when the recorder reports no path, the
    // remembered one is removed instead.
    if (m_recording && m_recorder) {
        const std::optional<QString> path = m_recorder->stop();
        QFile::remove(path.value_or(m_path));
    }
}

void DictationState::setRecorder(std::unique_ptr<AudioRecorder> recorder) {
    m_recorder = std::move(recorder);
}

void DictationState::setLengthLimit(std::chrono::milliseconds limit) {
    m_limit.setInterval(limit);
}

AudioRecorder &DictationState::recorder() {
    // Created on demand, so a recorder set through setRecorder beforehand replaces the microphone
    // entirely.
    if (!m_recorder) {
        m_recorder = std::make_unique<MicrophoneRecorder>();
    }
    return *m_recorder;
}

void DictationState::setState(bool recording, bool transcribing) {
    if (recording != m_recording || transcribing != m_transcribing) {
        m_recording = recording;
        m_transcribing = transcribing;
        emit stateChanged();
    }
}

void DictationState::showMessage(const QString &text) const {
    if (m_snackBars) {
        m_snackBars->show(text);
    }
}

void DictationState::toggle() {
    // Presses during a pending transcription are dropped, so two uploads never overlap.
    if (m_transcribing) {
        return;
    }
    if (m_recording) {
        stopAndTranscribe();
    } else {
        startRecording();
    }
}

void DictationState::startRecording() {
    try {
        if (!recorder().hasPermission()) {
            showMessage(QStringLiteral("Нет доступа к микрофону"));
            return;
        }
        // Each recording gets a name of its own, even two within one millisecond.
        qint64 stamp = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastStamp + 1);
        // Skips names already taken in the folder, for example by a file left from an earlier run
        // at the same millisecond.
        while (QFileInfo::exists(dictationFilePath(m_folder, stamp))) {
            ++stamp;
        }
        const QString path = dictationFilePath(m_folder, stamp);
        recorder().start(path);
        // Stamp, path, timer and state change only after start returns; if start throws, the state
        // stays idle and the catch shows the error.
        m_lastStamp = stamp;
        m_path = path;
        m_limit.start();
        setState(true, false);
    } catch (const std::exception &error) {
        showMessage(QStringLiteral("Запись недоступна: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> DictationState::stopAndTranscribe() {
    if (!m_recording) {
        co_return;
    }
    m_limit.stop();
    setState(false, true);
    // Taken before the first co_await, so the code after it can tell whether the object was
    // destroyed while waiting.
    QPointer<DictationState> self(this);
    const std::optional<QString> path = recorder().stop();
    m_path.clear();
    // Copied, so the request keeps its own transcriber even if setTranscriber replaces the member
    // during the wait.
    Transcriber transcriber = m_transcriber;
    QString text;
    QString message;
    bool heard = false;
    if (path) {
        QByteArray bytes;
        {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly)) {
                bytes = file.readAll();
            }
        }
        // The file is removed before the upload whether or not it could be read; an unreadable
        // file sends empty bytes.
        QFile::remove(*path);
        try {
            if (!transcriber) {
                throw SpeechToTextException(speechConnectionFailedMessage());
            }
            QCoro::Task<QString> request = transcriber(std::move(bytes));
            text = co_await std::move(request);
            // Set only after the await returns, so it separates an empty result from a failure.
            heard = true;
        } catch (const SpeechToTextException &error) {
            message = error.message();
        } catch (const std::exception &error) {
            message = QStringLiteral("Ошибка распознавания: ") + QString::fromUtf8(error.what());
        }
    }
    // The owner's field changes only while the button is still there.
    if (!self) {
        co_return;
    }
    // Outcomes: the text is emitted, an empty result is reported as speech not recognised, or the
    // error is shown; a stop that gave no file shows nothing.
    if (heard && !text.isEmpty()) {
        emit recognized(text);
    } else if (heard) {
        showMessage(QStringLiteral("Речь не распознана"));
    } else if (!message.isEmpty()) {
        showMessage(message);
    }
    setState(false, false);
}

} // namespace tavrin
