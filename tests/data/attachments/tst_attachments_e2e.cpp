// Attachments against the local backend: a picked file is uploaded under a path of our own and
// stored with its row; listed, signed, downloaded and deleted (row and object gone); a failed
// row insert leaves no object; an oversized or unreadable file is refused before anything is
// uploaded; downloads keep their deadline and stop with their viewer. Highlights: added, listed,
// deleted, and a failed write keeps the list.

#include "backend_proxy.h"
#include "card_list_fixture.h"
#include "data/attachments/attachment_files.h"
#include "data/attachments/attachment_repository.h"
#include "data/highlights/highlights_notifier.h"
#include "platform/backend/storage_client.h"
#include "platform/file_picker.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Answers every pick with the same file, or cancels; counts the picks.
class FixedPicker : public FilePicker {
public:
    // Left empty, every pick ends as a cancel.
    std::optional<PickedFile> answer;
    int picks = 0;
    QStringList lastExtensions;

    QCoro::Task<std::optional<PickedFile>> pickSingleFile(FileTypeFilter filter) override {
        ++picks;
        // Records the filter the repository asked for, so a test can check which extensions the
        // dialog would offer.
        lastExtensions = filter.extensions;
        // A copy: QCoro moves a returned member out of the object.
        std::optional<PickedFile> copy = answer;
        co_return copy;
    }
};

// A probe that succeeds leaves a "probe" object at path, so this answers false and the store now
// holds that object.
bool storedFileExists(BackendClient &client, const QString &path) {
    // An upload that may not overwrite is refused exactly when the object exists.
    const auto uploaded = runToEnd(client.storage().upload(QString::fromLatin1(kAttachmentBucket), path,
                                                           QByteArrayLiteral("probe"), u"text/plain"_s));
    return !uploaded.value;
}

// The object paths of the uploads the relay saw.
QStringList uploadedPaths(const BackendProxy &relay) {
    // Matches the request line of each upload into the bookmark-files bucket; comparing counts
    // before and after an action shows whether it uploaded anything.
    static const QRegularExpression upload(u"^POST /storage/v1/object/bookmark-files/(\\S+) "_s);
    QStringList paths;
    for (const QByteArray &head : relay.requestHeads()) {
        const QRegularExpressionMatch match = upload.match(QString::fromUtf8(head));
        if (match.hasMatch()) {
            // The path in the request line is percent-encoded, so it is decoded before it can be
            // compared with stored paths.
            paths << QUrl::fromPercentEncoding(match.captured(1).toUtf8());
        }
    }
    return paths;
}

} // namespace

class TstAttachmentsE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addListOpenDownloadDelete();
    void cancelledPickUploadsNothing();
    void refusedFiles_data();
    void refusedFiles();
    void failedRowInsertRemovesTheObject();
    void failedRowInsertOfAPickRemovesTheObject();
    void convertedBytesAreStored();
    void notSignedIn();
    void downloadFailures();
    void downloadDeadline();
    void downloadStopsWithItsViewer();
    void highlightsAddedAndDeleted();
    void failedHighlightWriteKeepsTheList();

private:
    // Built anew on every call from the signed-in account's client, so each step of a test goes
    // through the same client.
    AttachmentRepository repository() const {
        return AttachmentRepository(client(), AttachmentStorage(client()));
    }
    BackendClient &client() const { return m_fixture->account->client(); }
    QString writeFile(const QString &name, const QByteArray &bytes);

    // m_backend comes from the environment; m_fixture owns a signed-in account, its data and the
    // relay, with the one card whose id is m_cardId; m_dir holds the files written for picks.
    LocalBackend m_backend;
    std::unique_ptr<CardListFixture> m_fixture;
    std::string m_cardId;
    QTemporaryDir m_dir;
};

void TstAttachmentsE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    // One card is created for this account, and every attachment and highlight in these tests
    // hangs on it.
    m_fixture = CardListFixture::create(m_backend, u"attach"_s, 1);
    const auto cards = runToEnd(m_fixture->data->cardRepository().fetchCards());
    QVERIFY2(cards.value && cards.value->size() == 1, cards.error.c_str());
    m_cardId = cards.value->front().id;
}

void TstAttachmentsE2e::cleanupTestCase() {
    m_fixture.reset();
}

QString TstAttachmentsE2e::writeFile(const QString &name, const QByteArray &bytes) {
    QFile file(m_dir.filePath(name));
    // qFatal ends the whole run because this helper returns a QString and cannot use QVERIFY.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    return file.fileName();
}

void TstAttachmentsE2e::addListOpenDownloadDelete() {
    // A PDF header followed by 70,000 bytes; only the size and the bytes are checked, not that the
    // file is a real PDF.
    const QByteArray content = QByteArrayLiteral("%PDF-1.4 not really a pdf\n") + QByteArray(70'000, '\x07');
    FixedPicker picker;
    // The Cyrillic name with a space and an upper-case extension is stored as given, while the
    // path ends in ".pdf".
    picker.answer = pickedFileAt(QUrl::fromLocalFile(writeFile(u"Отчёт Q3.PDF"_s, content)));
    const auto added = runToEnd(repository().pickAndAddAttachment(m_cardId, &picker));
    QVERIFY2(added.value && *added.value, added.error.c_str());
    // pickAndAddAttachment offers the picker every extension from pickerExtensions.
    QCOMPARE(picker.lastExtensions, pickerExtensions());
    const Attachment attachment = **added.value;
    QCOMPARE(attachment.name, std::string("Отчёт Q3.PDF"));
    QCOMPARE(attachment.mime.value_or(""), std::string("application/pdf"));
    QCOMPARE(attachment.size.value_or(-1), std::int64_t(content.size()));
    QCOMPARE(attachment.bookmarkId, m_cardId);
    const QString path = QString::fromStdString(attachment.path);
    // The object sits under the user's own id as its first path segment.
    QVERIFY2(path.startsWith(m_fixture->account->userId() + u'/') && path.endsWith(u".pdf"_s),
             qPrintable(path));

    // A second upload of the same file is a second object.
    const auto again = runToEnd(repository().pickAndAddAttachment(m_cardId, &picker));
    QVERIFY2(again.value && *again.value, again.error.c_str());
    QVERIFY((*again.value)->path != attachment.path);

    const auto listed = runToEnd(repository().fetchAttachments(m_cardId));
    QVERIFY2(listed.value, listed.error.c_str());
    QCOMPARE(listed.value->size(), std::size_t(2));
    // The list is oldest first, so its first entry is the first upload.
    QCOMPARE(listed.value->front(), attachment); // oldest first

    const auto url = runToEnd(repository().signedUrlForAttachment(attachment.path));
    QVERIFY2(url.value && url.value->isValid(), url.error.c_str());
    QVERIFY(url.value->query().contains(u"token="_s));
    const auto downloaded = runToEnd(repository().downloadAttachment(attachment.path));
    QVERIFY2(downloaded.value, downloaded.error.c_str());
    QCOMPARE(*downloaded.value, content);

    for (const Attachment &each : *listed.value) {
        // runTask gives an empty string on success.
        QCOMPARE(runTask(repository().deleteAttachment(each)), std::string());
    }
    QVERIFY(runToEnd(repository().fetchAttachments(m_cardId)).value->empty());
    // The signed address of a deleted file no longer downloads anything.
    const auto gone = runToEnd(downloadSignedUrl(*url.value, DownloadLimits{}));
    QVERIFY2(gone.value, gone.error.c_str());
    QVERIFY2(gone.value->status != 200 && gone.value->body.isEmpty(),
             qPrintable(QString::number(gone.value->status) + u' ' + QString::fromUtf8(gone.value->body)));
    // (The probe writes an object where none is: only after the download above.)
    for (const Attachment &each : *listed.value) {
        QVERIFY(!storedFileExists(client(), QString::fromStdString(each.path)));
    }
}

void TstAttachmentsE2e::cancelledPickUploadsNothing() {
    // Counted before the pick, since earlier cases also uploaded through the relay.
    const int uploadsBefore = uploadedPaths(*m_fixture->relay).size();
    FixedPicker picker;
    const auto added = runToEnd(repository().pickAndAddAttachment(m_cardId, &picker));
    QVERIFY2(added.value, added.error.c_str());
    // A cancelled pick gives a value holding no attachment, not an error.
    QVERIFY(!*added.value);
    QCOMPARE(picker.picks, 1);
    QCOMPARE(uploadedPaths(*m_fixture->relay).size(), uploadsBefore);
}

void TstAttachmentsE2e::refusedFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::addRow("one byte over the limit")
        << u"over"_s << u"Файл слишком большой: 25.0 МБ. Максимум — 25.0 МБ."_s;
    QTest::addRow("several gigabytes, sparse")
        << u"huge"_s << u"Файл слишком большой: 4096.0 МБ. Максимум — 25.0 МБ."_s;
    QTest::addRow("gone after picking") << u"gone"_s << u"Не удалось прочитать файл"_s;
    QTest::addRow("not readable") << u"locked"_s << u"Не удалось прочитать файл"_s;
}

void TstAttachmentsE2e::refusedFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(kind + u".bin"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == u"over") {
            // resize sets the size without writing bytes, so the file is one byte over the limit.
            QVERIFY(file.resize(kMaxAttachmentBytes + 1));
        } else if (kind == u"huge") {
            // Sparse: nothing is written, and nothing may be read either.
            QVERIFY(file.resize(qint64(4) * 1024 * 1024 * 1024));
        } else {
            file.write("data");
        }
    }
    FixedPicker picker;
    picker.answer = pickedFileAt(QUrl::fromLocalFile(path));
    // The pick is taken before the file is removed or locked, so the picker answers with a name
    // and size that no longer match the disk.
    QVERIFY(picker.answer);
    if (kind == u"gone") {
        QVERIFY(QFile::remove(path));
    } else if (kind == u"locked") {
        // Clearing every permission makes the file unreadable unless the user can read anything,
        // in which case the row is skipped.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        if (QFile(path).open(QIODevice::ReadOnly)) {
            QSKIP("running as a user who reads every file");
        }
    }
    const int uploadsBefore = uploadedPaths(*m_fixture->relay).size();
    const auto added = runToEnd(repository().pickAndAddAttachment(m_cardId, &picker));
    QVERIFY(!added.value);
    QCOMPARE(QString::fromStdString(added.error), error);
    // A refused file is turned down before any upload request is made.
    QCOMPARE(uploadedPaths(*m_fixture->relay).size(), uploadsBefore);
    // For the "gone" row the file is already removed and this does nothing.
    QFile::remove(path);
}

void TstAttachmentsE2e::failedRowInsertRemovesTheObject() {
    const AttachmentStorage storage(client());
    // The object is uploaded directly, with no row yet.
    const auto uploaded =
        runToEnd(storage.uploadAttachmentFile(QByteArrayLiteral("hello"), u"text/plain"_s, u"hello.txt"_s));
    QVERIFY2(uploaded.value, uploaded.error.c_str());
    QVERIFY(storedFileExists(client(), QString::fromStdString(uploaded.value->path)) == true);
    // That probe wrote nothing: the object existed. Now a row for a card that does not exist.
    const auto saved =
        runToEnd(repository().addUploadedAttachment("00000000-0000-4000-8000-000000000000", *uploaded.value));
    QVERIFY(!saved.value);
    QVERIFY2(QString::fromStdString(saved.error).startsWith(u"Failed to save attachment: "_s),
             saved.error.c_str());
    // The failed row insert took the uploaded object away with it.
    QVERIFY(!storedFileExists(client(), QString::fromStdString(uploaded.value->path)));
}

void TstAttachmentsE2e::failedRowInsertOfAPickRemovesTheObject() {
    FixedPicker picker;
    picker.answer = pickedFileAt(QUrl::fromLocalFile(writeFile(u"notes.md"_s, "# title\n")));
    // The relay rule makes the attachment row insert fail while the upload before it goes through.
    m_fixture->relay->addRule({QByteArrayLiteral("POST /rest/v1/bookmark_attachments"), {}, true});
    const int uploadsBefore = uploadedPaths(*m_fixture->relay).size();
    const auto added = runToEnd(repository().pickAndAddAttachment(m_cardId, &picker));
    // The rule is cleared before any check, because a failed QVERIFY returns at once and would
    // leave it in place for later cases.
    m_fixture->relay->clearRules();
    QVERIFY(!added.value);
    QVERIFY2(QString::fromStdString(added.error).startsWith(u"Failed to save attachment: "_s),
             added.error.c_str());
    const QStringList paths = uploadedPaths(*m_fixture->relay);
    // Exactly one upload was made, and it is the ".md" file picked here.
    QCOMPARE(paths.size(), uploadsBefore + 1);
    QVERIFY2(paths.last().endsWith(u".md"_s), qPrintable(paths.last()));
    // The object uploaded for the failed row no longer exists.
    QVERIFY(!storedFileExists(client(), paths.last()));
    QVERIFY(runToEnd(repository().fetchAttachments(m_cardId)).value->empty());
}

void TstAttachmentsE2e::convertedBytesAreStored() {
    const auto saved = runToEnd(repository().saveConvertedAttachment(m_cardId, QByteArrayLiteral("plain"),
                                                                     u"text/plain"_s, u"README"_s));
    QVERIFY2(saved.value, saved.error.c_str());
    QCOMPARE(saved.value->name, std::string("README"));
    QVERIFY2(!QString::fromStdString(saved.value->path).contains(u'.'), saved.value->path.c_str());
    QCOMPARE(runTask(repository().deleteAttachment(*saved.value)), std::string());
}

void TstAttachmentsE2e::notSignedIn() {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(u"prefs.ini"_s));
    // A new client with its own preferences file and an in-memory secret store is not signed in.
    BackendClient anonymous(clientOptions(m_backend), preferences, std::make_unique<MemorySecretStore>());
    QVERIFY(runTask(anonymous.initialize()).empty());
    const AttachmentStorage storage(anonymous);
    const auto uploaded =
        runToEnd(storage.uploadAttachmentFile(QByteArrayLiteral("x"), u"text/plain"_s, u"a.txt"_s));
    QVERIFY(!uploaded.value);
    // The upload is refused before any request, with the sign-in message.
    QCOMPARE(QString::fromStdString(uploaded.error), u"Требуется вход в аккаунт"_s);
}

void TstAttachmentsE2e::downloadFailures() {
    const auto missing = runToEnd(repository().downloadAttachment(
        m_fixture->account->userId().toStdString() + "/00000000-0000-4000-8000-000000000000.pdf"));
    QVERIFY(!missing.value);
    QVERIFY2(!missing.error.empty(), missing.error.c_str());

    LoopbackHttpServer server;
    // A 403 answer comes back as a value with its status; its body is not kept.
    server.setRoute("/file", ScriptedResponse{403, {}, "expired"});
    const auto forbidden = runToEnd(downloadSignedUrl(server.url(u"/file"_s), DownloadLimits{}));
    QVERIFY2(forbidden.value, forbidden.error.c_str());
    QCOMPARE(forbidden.value->status, 403);
    QVERIFY(forbidden.value->body.isEmpty());

    ScriptedResponse big;
    big.body = QByteArray(1024, 'x');
    // The route streams 3 MiB against a 1 MiB limit, so the download ends with an error instead of
    // a body.
    big.streamedBodySize = 3 * 1024 * 1024;
    server.setRoute("/big", big);
    const auto tooBig = runToEnd(
        downloadSignedUrl(server.url(u"/big"_s), DownloadLimits{std::chrono::seconds(30), 1024 * 1024}));
    QVERIFY(!tooBig.value);
    QVERIFY2(QString::fromStdString(tooBig.error).contains(u"larger than"_s), tooBig.error.c_str());
}

void TstAttachmentsE2e::downloadDeadline() {
    LoopbackHttpServer server;
    ScriptedResponse trickle;
    // The body trickles every 50 ms and never completes, so only the 400 ms deadline ends the
    // download, and never before it.
    trickle.trickleInterval = std::chrono::milliseconds(50);
    server.setRoute("/slow", trickle);
    QElapsedTimer clock;
    clock.start();
    const auto result = runToEnd(
        downloadSignedUrl(server.url(u"/slow"_s), DownloadLimits{std::chrono::milliseconds(400), 1024}));
    QVERIFY(!result.value);
    QVERIFY2(QString::fromStdString(result.error).contains(u"no complete answer"_s), result.error.c_str());
    QVERIFY(clock.elapsed() >= 400);
}

void TstAttachmentsE2e::downloadStopsWithItsViewer() {
    LoopbackHttpServer server;
    ScriptedResponse trickle;
    trickle.trickleInterval = std::chrono::milliseconds(50);
    server.setRoute("/slow", trickle);
    auto viewer = std::make_unique<QObject>();
    // The viewer is deleted after 200 ms; the download bound to it stops then, far short of its 30
    // s deadline.
    QTimer::singleShot(200, viewer.get(), [&viewer] { viewer.reset(); });
    QElapsedTimer clock;
    clock.start();
    const auto result = runToEnd(downloadSignedUrl(
        server.url(u"/slow"_s), DownloadLimits{std::chrono::seconds(30), 1024}, viewer.get()));
    QVERIFY(!result.value);
    QCOMPARE(result.error, std::string("The download was stopped"));
    QVERIFY(clock.elapsed() < 10'000);
}

void TstAttachmentsE2e::highlightsAddedAndDeleted() {
    HighlightsNotifier &notifier = m_fixture->data->highlights(QString::fromStdString(m_cardId));
    // The notifier is still loading when it is first obtained.
    QVERIFY(notifier.value().isLoading());
    const Json position = {{"type", "pdf"}, {"page", 3}, {"attachment_id", "a-1"}};
    QCOMPARE(runTask(notifier.addHighlight("первый", std::nullopt, "yellow", position)), std::string());
    QCOMPARE(runTask(notifier.addHighlight("второй", std::string("заметка"), "blue", position)),
             std::string());
    QVERIFY(notifier.value().hasValue());
    const std::vector<Highlight> list = notifier.value().value();
    QCOMPARE(list.size(), std::size_t(2));
    // The list is newest first.
    QCOMPARE(list.at(0).text, std::string("второй")); // newest first
    QCOMPARE(list.at(0).note.value_or(""), std::string("заметка"));
    // A highlight added without a note reads back with no note.
    QVERIFY(!list.at(1).note);
    // Stored as jsonb, so compared without regard to key order.
    QVERIFY(nlohmann::json::parse(list.at(1).positionData.value_or(Json()).dump()) ==
            nlohmann::json::parse(position.dump()));

    QCOMPARE(runTask(notifier.deleteHighlight(list.at(0).id)), std::string());
    QCOMPARE(notifier.value().value().size(), std::size_t(1));
    QCOMPARE(runTask(notifier.deleteHighlight(list.at(1).id)), std::string());
    QVERIFY(notifier.value().value().empty());
}

void TstAttachmentsE2e::failedHighlightWriteKeepsTheList() {
    HighlightsNotifier &notifier = m_fixture->data->highlights(QString::fromStdString(m_cardId));
    const Json position = {{"type", "pdf"}, {"page", 1}, {"attachment_id", "a-2"}};
    QCOMPARE(runTask(notifier.addHighlight("kept", std::nullopt, "green", position)), std::string());
    // This rule matches every highlights request, so both the add and the delete below fail.
    m_fixture->relay->addRule({QByteArrayLiteral("/rest/v1/highlights"), {}, true});
    const std::string added = runTask(notifier.addHighlight("lost?", std::nullopt, "red", position));
    // The delete targets "kept", the only highlight, which must survive the failure.
    const std::string removed = runTask(notifier.deleteHighlight(notifier.value().value().at(0).id));
    // Cleared before any check so that a failing check cannot leave the rule for later cases.
    m_fixture->relay->clearRules();
    QVERIFY2(QString::fromStdString(added).startsWith(u"Не удалось создать хайлайт: "_s), added.c_str());
    QVERIFY2(QString::fromStdString(removed).startsWith(u"Не удалось удалить хайлайт: "_s), removed.c_str());
    // After failed writes the list keeps its value and shows no error.
    QVERIFY(notifier.value().hasValue() && !notifier.value().hasError());
    QCOMPARE(notifier.value().value().size(), std::size_t(1));
    QCOMPARE(notifier.value().value().at(0).text, std::string("kept"));
    // Removes "kept" so the card ends without highlights.
    QCOMPARE(runTask(notifier.deleteHighlight(notifier.value().value().at(0).id)), std::string());
}

QTEST_GUILESS_MAIN(TstAttachmentsE2e)
#include "tst_attachments_e2e.moc"
