// The dictation button's state with a fake recorder and a fake service: what each press does,
// which message each failure shows, that no recording stays in the folder, and the WAV files the
// microphone recorder writes.
#include "common/qml/snack_bar_controller.h"
#include "content/ai/dictation_state.h"
#include "platform/audio/microphone_recorder.h"
#include "platform/audio/wav_file.h"
#include "platform/state/provider_scope.h"
#include "services/ai/speech_to_text_client.h"

#include <QAudioDevice>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavrin;

namespace {

// Records by writing a small WAV file when started; refuses as it is told.
class FakeRecorder : public AudioRecorder {
public:
    // Read by hasPermission; the "no microphone" row sets it false and expects no recording and
    // the no-access message.
    bool permission = true;
    QString startFailure;
    QStringList started;
    int stops = 0;

    bool hasPermission() override { return permission; }
    // Throws the text of startFailure when it is set; otherwise it writes a real WAV of 3200
    // sample bytes, so the service later receives 44 + 3200 bytes, and only then records the path
    // as started.
    void start(const QString &path) override {
        if (!startFailure.isEmpty()) {
            throw std::runtime_error(startFailure.toStdString());
        }
        WavFileWriter writer(path);
        if (!writer.open()) {
            throw std::runtime_error("cannot write");
        }
        const QByteArray samples(3200, '\x01');
        writer.append(samples.constData(), samples.size());
        writer.finish();
        started << path;
    }
    // Counts each call and hands back the last started path, or nothing if start never succeeded.
    std::optional<QString> stop() override {
        ++stops;
        return started.isEmpty() ? std::nullopt : std::optional<QString>(started.last());
    }
};

// What the fake service saw and how it answers.
struct FakeService {
    // The bytes the transcriber received, whether the recording was already gone when it was
    // called, the text to answer, an optional HTTP status to fail with instead, and the path whose
    // existence it checks.
    QByteArray received;
    bool fileGoneWhenCalled = false;
    QString answer;
    std::optional<int> status;
    QString pathToCheck;
};

// The lambda holds the service by reference, so the FakeService must outlive every transcription.
// At call time it records the bytes and whether pathToCheck still exists; when a status is set, it
// throws SpeechToTextException with speechStatusMessage's text, which the failure rows expect,
// such as "Сервер распознавания вернул 500".
DictationState::Transcriber transcriberFor(FakeService &service) {
    return [&service](QByteArray wav) -> QCoro::Task<QString> {
        service.received = wav;
        service.fileGoneWhenCalled = !QFile::exists(service.pathToCheck);
        if (service.status) {
            throw SpeechToTextException(speechStatusMessage(*service.status));
        }
        co_return service.answer;
    };
}

// Lists only files; the tests use it to prove that no recording is left in the folder.
QStringList filesIn(const QTemporaryDir &dir) {
    return QDir(dir.path()).entryList(QDir::Files);
}

} // namespace

class TstDictation : public QObject {
    Q_OBJECT

    ProviderScope *m_scope = nullptr;
    // init dismisses it before each test, so shown() starts empty and reflects only that test's
    // message.
    SnackBarController *m_snackBars = nullptr;

    // A fresh state with its fake recorder, service and folder.
    struct Setup {
        std::unique_ptr<DictationState> state;
        // Points to the recorder that the state owns after setRecorder, so it is valid only while
        // state lives.
        FakeRecorder *recorder = nullptr;
        FakeService service;
        QTemporaryDir dir;
    };

    // Setup lives on the heap because the transcriber keeps a reference to setup->service; handing
    // back a unique_ptr keeps that address fixed, whereas moving a Setup by value would leave the
    // reference dangling.
    std::unique_ptr<Setup> makeSetup() {
        auto setup = std::make_unique<Setup>();
        setup->state = std::make_unique<DictationState>();
        auto recorder = std::make_unique<FakeRecorder>();
        setup->recorder = recorder.get();
        setup->state->setRecorder(std::move(recorder));
        setup->state->setTranscriber(transcriberFor(setup->service));
        setup->state->setFolder(setup->dir.path());
        return setup;
    }

    QString shown() const { return m_snackBars->text(); }

private slots:
    // The tests expect DictationState's messages to reach this controller even for a state built
    // without makeSetup, as in machineWithoutMicrophone.
    void initTestCase() {
        m_scope = new ProviderScope(this);
        m_snackBars = m_scope->provide(new SnackBarController(nullptr));
    }

    void init() { m_snackBars->dismiss(); }

    // wavHeader(32000) describes 16 kHz mono 16-bit PCM: 44 bytes, a RIFF size of 36 + 32000,
    // 32000 bytes a second and a block align of 2, so 32000 data bytes are one second of speech.
    void wavHeaderOfSpeech() {
        const QByteArray header = wavHeader(32000);
        QCOMPARE(header.size(), 44);
        QCOMPARE(header.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 4), 36u + 32000u);
        QCOMPARE(header.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 16), 16u);
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 20), quint16(1));  // PCM
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 22), quint16(1));  // mono
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 24), 16000u);      // rate
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 28), 32000u);      // bytes per second
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 32), quint16(2));  // block align
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 34), quint16(16)); // bits
        QCOMPARE(header.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 40), 32000u);
    }

    // The sizes are right once finished, the file is its owner's alone, and an existing file at
    // the path (another user's link, say) is not written through.
    void wavWriterFinishesTheHeader() {
        // Two appends give 1000 + 600 = 1600 data bytes; the header read back after finish must
        // equal wavHeader(1600), so finish has to rewrite the sizes written at open.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.wav"_s);
        WavFileWriter writer(path);
        QVERIFY(writer.open());
        const QByteArray samples(1000, '\x7f');
        QVERIFY(writer.append(samples.constData(), samples.size()));
        QVERIFY(writer.append(samples.constData(), 600));
        QVERIFY(writer.finish());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), 44 + 1600);
        QCOMPARE(bytes.left(44), wavHeader(1600));
        // The group and other read bits must both be clear on the finished file.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // A second writer on a path that already exists must refuse to open.
        WavFileWriter again(path);
        QVERIFY(!again.open());
    }

    // The first toggle starts a recording and the second stops it and sends it. The test then
    // checks the "tavrin_stt_" name and the .wav ending, the 3244 bytes the service received, that
    // the file was deleted before the service was called, and that the folder ends empty.
    void recordsAndHandsTheTextOn() {
        auto setup = makeSetup();
        QSignalSpy recognized(setup->state.get(), &DictationState::recognized);
        setup->service.answer = u"тестовая фраза"_s;
        setup->state->toggle();
        QVERIFY(setup->state->recording());
        QCOMPARE(setup->recorder->started.size(), 1);
        const QString path = setup->recorder->started.front();
        QVERIFY(QFileInfo(path).fileName().startsWith(u"tavrin_stt_"_s));
        QVERIFY(path.endsWith(u".wav"_s));
        setup->service.pathToCheck = path;
        setup->state->toggle();
        // Transcription runs as a coroutine, so the test waits for it to finish before counting
        // the recognized signals.
        QTRY_VERIFY(!setup->state->transcribing());
        QCOMPARE(recognized.size(), 1);
        QCOMPARE(recognized.front().front().toString(), u"тестовая фраза"_s);
        QCOMPARE(setup->service.received.left(4), QByteArray("RIFF"));
        QCOMPARE(setup->service.received.size(), 44 + 3200);
        QVERIFY(setup->service.fileGoneWhenCalled);
        QVERIFY(filesIn(setup->dir).isEmpty());
    }

    // status 0 means no status; an empty answer with no status is treated as silence, and 503 gets
    // the same kind of message as 500; "recorded" tells whether the first toggle should start a
    // recording at all.
    void failures_data() {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QString>("startFailure");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("recorded");
        QTest::addRow("no microphone")
            << false << u""_s << u""_s << 0 << u"Нет доступа к микрофону"_s << false;
        QTest::addRow("start failure") << true << u"устройство занято"_s << u""_s << 0
                                       << u"Запись недоступна: устройство занято"_s << false;
        QTest::addRow("silence") << true << u""_s << u""_s << 0 << u"Речь не распознана"_s << true;
        QTest::addRow("service 500") << true << u""_s << u""_s << 500 << u"Сервер распознавания вернул 500"_s
                                     << true;
        QTest::addRow("no recogniser installed")
            << true << u""_s << u""_s << 503 << u"Сервер распознавания вернул 503"_s << true;
    }
    void failures() {
        QFETCH(bool, permission);
        QFETCH(QString, startFailure);
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, recorded);
        auto setup = makeSetup();
        QSignalSpy recognized(setup->state.get(), &DictationState::recognized);
        setup->recorder->permission = permission;
        setup->recorder->startFailure = startFailure;
        setup->service.answer = answer;
        // With status 0 nothing is set, so the transcriber returns the answer instead of throwing.
        if (status != 0) {
            setup->service.status = status;
        }
        setup->state->toggle();
        if (!recorded) {
            // The button stays a microphone and says why.
            QVERIFY(!setup->state->recording());
            QCOMPARE(shown(), message);
            QVERIFY(filesIn(setup->dir).isEmpty());
            return;
        }
        // Taken from the recorder only after start has succeeded, which the recorded rows
        // guarantee.
        setup->service.pathToCheck = setup->recorder->started.front();
        setup->state->toggle();
        QTRY_VERIFY(!setup->state->transcribing());
        QVERIFY(!setup->state->recording());
        QCOMPARE(shown(), message);
        QCOMPARE(recognized.size(), 0);
        // The recording was deleted before the service answered.
        QVERIFY(setup->service.fileGoneWhenCalled);
        QVERIFY(filesIn(setup->dir).isEmpty());
    }

    // Destroying the state in the middle of a recording must delete the single file and send
    // nothing.
    void disposalWhileRecordingDeletesTheFile() {
        auto setup = makeSetup();
        setup->state->toggle();
        QVERIFY(setup->state->recording());
        QCOMPARE(filesIn(setup->dir).size(), 1);
        setup->state.reset();
        QVERIFY(filesIn(setup->dir).isEmpty());
        QVERIFY(setup->service.received.isEmpty());
    }

    // A recording that reaches the length limit stops by itself and is sent.
    void lengthLimitStopsAndSends() {
        // With a 150 ms limit, no second toggle is needed: the test waits for the text and then
        // expects exactly one stop and an empty folder.
        auto setup = makeSetup();
        QSignalSpy recognized(setup->state.get(), &DictationState::recognized);
        setup->service.answer = u"длинная речь"_s;
        setup->state->setLengthLimit(150ms);
        setup->state->toggle();
        QVERIFY(setup->state->recording());
        QTRY_COMPARE(recognized.size(), 1);
        QVERIFY(!setup->state->recording());
        QVERIFY(!setup->state->transcribing());
        QCOMPARE(setup->recorder->stops, 1);
        QVERIFY(filesIn(setup->dir).isEmpty());
    }

    // Two full cycles must use two different paths and leave no file behind.
    void twoDictationsUseTwoFiles() {
        auto setup = makeSetup();
        setup->service.answer = u"раз"_s;
        for (int i = 0; i < 2; ++i) {
            setup->state->toggle();
            setup->state->toggle();
            QTRY_VERIFY(!setup->state->transcribing());
        }
        QCOMPARE(setup->recorder->started.size(), 2);
        QVERIFY(setup->recorder->started[0] != setup->recorder->started[1]);
        QVERIFY(filesIn(setup->dir).isEmpty());
    }

    // A button that goes away while its recording is recognised shows nothing and hands nothing on.
    void answerAfterTheButtonWentAway() {
        // The transcriber waits 100 ms on a timer, and the state is destroyed while it waits; the
        // coroutine still resumes, but no message is shown and nothing is left in the folder.
        auto setup = makeSetup();
        bool resumed = false;
        setup->state->setTranscriber([&resumed](QByteArray) -> QCoro::Task<QString> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(100);
            co_await timer;
            resumed = true;
            co_return u"поздно"_s;
        });
        setup->state->toggle();
        setup->state->toggle();
        QVERIFY(setup->state->transcribing());
        setup->state.reset();
        QTRY_VERIFY(resumed);
        QCOMPARE(shown(), QString());
        QVERIFY(filesIn(setup->dir).isEmpty());
    }

    // This machine's own recorder: without an audio input the button says so and records nothing.
    void machineWithoutMicrophone() {
        // Runs only on a machine with no audio input, where the real recorder has nothing to
        // record from.
        if (!QMediaDevices::audioInputs().isEmpty()) {
            QSKIP("this machine has an audio input");
        }
        QTemporaryDir dir;
        DictationState state;
        state.setFolder(dir.path());
        state.toggle();
        QVERIFY(!state.recording());
        QCOMPARE(shown(), u"Нет доступа к микрофону"_s);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        // The real recorder reports no permission, throws std::runtime_error on start, and gives
        // no path on stop.
        MicrophoneRecorder recorder;
        QVERIFY(!recorder.hasPermission());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, recorder.start(dir.filePath(u"x.wav"_s)));
        QVERIFY(!recorder.stop());
    }

    void filePathIsTheTimeInMilliseconds() {
        // The path is the folder, then "/tavrin_stt_", then the milliseconds, then ".wav".
        QCOMPARE(dictationFilePath(u"/tmp"_s, 1700000000123), u"/tmp/tavrin_stt_1700000000123.wav"_s);
    }
};

QTEST_MAIN(TstDictation)
#include "tst_dictation.moc"
