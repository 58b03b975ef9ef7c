// The local document converter as the local backend starts it: each document kind through the
// running service (its source stored in and fetched from the backend's storage by a signed
// address), and what it refuses (foreign addresses, the AI credential, conversions not offered).
#include "../backend_client.h"
#include "convert_fixtures.h"
#include "convert_service.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkReply>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QtEndian>
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace tavrin;
using namespace tavrin::test;

namespace {

// The files of a ZIP archive, read from its local headers (the converter stores them
// uncompressed); an entry whose checksum does not match is left out.
QMap<QString, QByteArray> zipEntries(const QByteArray &zip) {
    // Walks the local headers from the start of the archive, keeping each name with its data,
    // until the bytes no longer begin with the local-header signature (as at the central
    // directory) or fewer than 30 bytes, the fixed header length, are left.
    QMap<QString, QByteArray> entries;
    qsizetype at = 0;
    while (at + 30 <= zip.size() && qFromLittleEndian<quint32>(zip.constData() + at) == 0x04034b50) {
        const char *head = zip.constData() + at;
        // The fields sit at fixed offsets in the 30-byte header: method at 8, checksum at 14,
        // stored size at 18, name length at 26 and extra-field length at 28.
        const quint16 method = qFromLittleEndian<quint16>(head + 8);
        const quint32 crc = qFromLittleEndian<quint32>(head + 14);
        const quint32 size = qFromLittleEndian<quint32>(head + 18);
        const quint16 nameLength = qFromLittleEndian<quint16>(head + 26);
        const quint16 extraLength = qFromLittleEndian<quint16>(head + 28);
        // The data starts after the fixed header, the name and the extra field; for example, at 0
        // with a 10-byte name and no extra field it starts at 40.
        const qsizetype dataAt = at + 30 + nameLength + extraLength;
        // Only stored entries (method 0) can be read as they stand, so a compressed entry or a
        // size running past the end stops the walk, and no later entry is read either.
        if (method != 0 || dataAt + size > zip.size()) {
            break;
        }
        const QByteArray data = zip.mid(dataAt, size);
        // The checksum is taken over the data with zlib's starting value 0 and must equal the
        // header's CRC-32 for the entry to be kept; the walk goes on either way.
        if (::crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) == crc) {
            entries.insert(QString::fromLatin1(zip.mid(at + 30, nameLength)), data);
        }
        // The next header follows straight after this entry's data.
        at = dataAt + size;
    }
    return entries;
}

// Answers the text of every page, each followed by a newline, and writes the page count through
// `pages`; bytes that do not load as a PDF give 0 pages and empty text.
QString pdfText(const QByteArray &pdf, int *pages) {
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    *pages = document.pageCount();
    QString text;
    for (int page = 0; page < document.pageCount(); ++page) {
        text += document.getAllText(page).text() + u'\n';
    }
    return text;
}

// One HTTP answer as the converter sent it; status stays 0 when no status code came back, as when
// the wait in post() ends first.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

} // namespace

class TstConvertService : public QObject {
    Q_OBJECT

private slots:
    // One client for the whole run; the converter's address and token come from the environment of
    // the local backend.
    void initTestCase() {
        m_client = std::make_unique<BackendClient>(BackendEnv::load());
        QVERIFY2(!m_client->env().converterUrl.isEmpty(), "the local backend started no document converter");
        QVERIFY(!m_client->env().converterToken.isEmpty());
        // The two tokens must differ, or the "the AI credential" row of refuses() would send the
        // converter's own token and prove nothing.
        QVERIFY(m_client->env().converterToken != m_client->env().aiToken);
    }

    void convertsEachKind_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        // Every document kind to PDF expects the same heading, so each fixture must carry it.
        for (const char *kind : {"docx", "doc", "odt", "rtf", "txt", "csv", "html", "md", "epub", "fb2"}) {
            QTest::addRow("%s to pdf", kind)
                << u"sample."_s + QLatin1String(kind) << u"pdf"_s << u"Проверка конвертации"_s;
        }
        // The expected words lie on the second page, so the text must cover more than the first
        // page.
        QTest::addRow("pdf to txt") << u"sample.pdf"_s << u"txt"_s << u"Страница два"_s;
        // No text is checked for images; the branch for png checks the archive instead.
        QTest::addRow("pdf to png") << u"sample.pdf"_s << u"png"_s << QString();
    }
    void convertsEachKind() {
        QFETCH(QString, file);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        // Each row uploads its fixture afresh and converts it through the running service with the
        // converter's token.
        const Answer answer = convert(signedAddress(file), to);
        // On failure the service's body is printed, which holds its error.
        QVERIFY2(answer.status == 200, answer.body.constData());
        if (to == u"pdf"_s) {
            QCOMPARE(answer.contentType, QByteArray("application/pdf"));
            int pages = 0;
            const QString text = pdfText(answer.body, &pages);
            QVERIFY(pages >= 1);
            QVERIFY2(text.contains(expected), qPrintable(text));
            // The document's own words arrive too, not only its heading.
            QVERIFY2(text.contains(u"Образец"_s) || text.contains(u"пункт"_s), qPrintable(text));
        } else if (to == u"txt"_s) {
            // Only the start is compared, so a charset parameter after the type still passes.
            QVERIFY(answer.contentType.startsWith("text/plain"));
            const QString text = QString::fromUtf8(answer.body);
            QVERIFY2(text.contains(expected) && text.contains(u"Образец pdf"_s), qPrintable(text));
        } else {
            QCOMPARE(answer.contentType, QByteArray("application/zip"));
            const QMap<QString, QByteArray> pages = zipEntries(answer.body);
            // A two-page PDF gives one PNG per page, named from 1, and nothing else in the
            // archive.
            QCOMPARE(pages.keys(), (QStringList{u"page-1.png"_s, u"page-2.png"_s}));
            for (const QByteArray &png : pages) {
                const QImage image = QImage::fromData(png, "PNG");
                QVERIFY(!image.isNull());
                // An A4 page at 100 dots per inch.
                QVERIFY(image.width() > 700 && image.width() < 900);
            }
        }
    }

    // Each row gives a source address, an optional raw body, the Authorization header and the
    // status expected; refuses() fills in the body when the row leaves it empty.
    void refuses_data() {
        QTest::addColumn<QString>("sourceUrl");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        const QString base = m_client->env().url;
        const QString docx = signedAddress(u"sample.docx"_s);
        // The path and query of a real signed address, kept encoded so the signature stays valid
        // when moved onto another host or port; only the host part then differs from an accepted
        // request.
        const QString path =
            QUrl(docx).path(QUrl::FullyEncoded) + u'?' + QUrl(docx).query(QUrl::FullyEncoded);
        const QByteArray converter = "Bearer " + m_client->env().converterToken;
        QTest::addRow("another host") << u"http://example.com"_s + path << QByteArray() << converter << 400;
        QTest::addRow("another port on this host")
            << u"http://127.0.0.1:9"_s + path << QByteArray() << converter << 400;
        // The AI service's address with the converter's valid token: the refusal must come from
        // the address alone.
        QTest::addRow("the AI service")
            << m_client->env().aiUrl + u"/api/generate"_s << QByteArray() << converter << 400;
        QTest::addRow("public storage path")
            << base + u"/storage/v1/object/public/updates/version.json"_s << QByteArray() << converter << 400;
        QTest::addRow("a REST path") << base + u"/rest/v1/bookmarks?select=*"_s << QByteArray() << converter
                                     << 400;
        // Same host, port and signed path, with only a user name added in front of the host.
        QTest::addRow("a user in the address")
            << u"http://someone@"_s + QUrl(base).authority() + path << QByteArray() << converter << 400;
        // Dot segments that would climb from the signing path to the REST path once resolved.
        QTest::addRow("a step out of the signed path")
            << base + u"/storage/v1/object/sign/../../../rest/v1/x.docx?token=a"_s << QByteArray()
            << converter << 400;
        // The signed path with its query, and so its token, cut off.
        QTest::addRow("no signature") << docx.left(docx.indexOf(u'?')) << QByteArray() << converter << 400;
        QTest::addRow("an altered signature") << docx + u"x"_s << QByteArray() << converter << 400;
        QTest::addRow("not an address") << u"file:///etc/passwd"_s << QByteArray() << converter << 400;
        // A known token of another service is refused as a credential (401), not as a bad request.
        QTest::addRow("the AI credential")
            << docx << QByteArray() << "Bearer " + m_client->env().aiToken << 401;
        QTest::addRow("no credential") << docx << QByteArray() << QByteArray() << 401;
        // A document kind with no text target offered; refuses() adds the signed docx address to
        // this body.
        QTest::addRow("a target not offered") << docx << QByteArray(R"({"to":"txt"})") << converter << 400;
        QTest::addRow("an unknown target") << docx << QByteArray(R"({"to":"docx"})") << converter << 400;
        // A PDF source asking for PDF, which is not offered either.
        QTest::addRow("a pdf to pdf") << signedAddress(u"sample.pdf"_s) << QByteArray() << converter << 400;
        // With an empty source and a body given, refuses() sends the body unchanged, so source_url
        // is absent.
        QTest::addRow("no source") << QString() << QByteArray(R"({"to":"pdf"})") << converter << 400;
        // A body that is not JSON at all, sent unchanged for the same reason.
        QTest::addRow("not JSON") << QString() << QByteArray("to=pdf") << converter << 400;
    }
    void refuses() {
        QFETCH(QString, sourceUrl);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        // A row without a body gets the default request, a PDF of its source.
        if (body.isEmpty()) {
            body = QByteArray::fromStdString(
                Json{{"source_url", sourceUrl.toStdString()}, {"to", "pdf"}}.dump());
        } else if (!sourceUrl.isEmpty()) {
            Json json = Json::parse(body.toStdString());
            json["source_url"] = sourceUrl.toStdString();
            body = QByteArray::fromStdString(json.dump());
        }
        const Answer answer = post(body, authorization);
        QCOMPARE(answer.status, status);
        // Every refusal must answer JSON with an error field; a body that does not parse cannot
        // contain the field, since parse is told not to throw.
        QVERIFY2(answer.contentType.startsWith("application/json"), answer.contentType.constData());
        QVERIFY(Json::parse(answer.body.toStdString(), nullptr, false).contains("error"));
    }

    // A source larger than the service takes is refused as it arrives, before any conversion.
    void refusesALargeSource() {
        // The service is built in the process here, not reached over the network, so its input cap
        // can be set to 4096 bytes for this test alone.
        convert::ConvertServiceSettings settings;
        settings.token = QString::fromUtf8(m_client->env().converterToken);
        settings.storageBase = QUrl(m_client->env().url);
        settings.maxInputBytes = 4096;
        QTemporaryDir work;
        // Empty tools and default limits, no isolation, working in a fresh folder.
        const convert::DocumentConverter converter({}, {}, convert::ToolRunner::Isolation::None, work.path());
        convert::ConvertService service(settings, converter);
        server::HttpRequest request;
        request.method = "POST";
        request.path = u"/convert"_s;
        request.headers = {{"authorization", "Bearer " + m_client->env().converterToken},
                           {"content-type", "application/json"}};
        request.body = QByteArray::fromStdString(
            Json{{"source_url", signedAddress(u"sample.docx"_s).toStdString()}, {"to", "pdf"}}.dump());
        // Runs the handler coroutine to its end before going on.
        const server::HttpReply reply = QCoro::waitFor(service.handle(request));
        QCOMPARE(reply.status, 413);
        // The refused source must leave nothing in the working folder: it is turned away before
        // any file is written.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

private:
    // Stores a fixture in the backend's storage and answers its signed address.
    QString signedAddress(const QString &file) {
        // A fresh UUID per call keeps each upload apart, and the fixture's own suffix is kept on
        // the key.
        const QByteArray key = "bookmark-files/convert-tests/" +
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + '.' +
                               QFileInfo(file).suffix().toUtf8();
        // The service key is sent both as apikey and as the bearer token.
        const Headers service{{"apikey", m_client->env().serviceKey},
                              {"Authorization", "Bearer " + m_client->env().serviceKey}};
        Headers upload = service;
        upload.emplace_back("Content-Type", "application/octet-stream");
        const Reply stored =
            m_client->send("POST", "/storage/v1/object/" + key, upload, fixture(file), false);
        // A failed upload answers an empty address, which the tests then send as their source.
        if (stored.status != 200) {
            qWarning("upload failed: %d %s", stored.status, stored.body.constData());
            return {};
        }
        Headers sign = service;
        sign.emplace_back("Content-Type", "application/json");
        // The signed address is valid for 600 seconds.
        const Reply signedUrl =
            m_client->send("POST", "/storage/v1/object/sign/" + key, sign, R"({"expiresIn":600})", false);
        // The storage answers a path relative to its API; a missing field gives an empty one, and
        // the result is then only the storage base.
        const std::string relative = signedUrl.json().value("signedURL", "");
        return m_client->env().url + u"/storage/v1"_s + QString::fromStdString(relative);
    }

    // A conversion request with the converter's own token.
    Answer convert(const QString &sourceUrl, const QString &to) {
        const Json body{{"source_url", sourceUrl.toStdString()}, {"to", to.toStdString()}};
        return post(QByteArray::fromStdString(body.dump()), "Bearer " + m_client->env().converterToken);
    }

    Answer post(const QByteArray &body, const QByteArray &authorization) {
        QNetworkRequest request(QUrl(m_client->env().converterUrl + u"/convert"_s));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // An empty authorization sends no header at all, which the "no credential" row relies on.
        if (!authorization.isEmpty()) {
            request.setRawHeader("Authorization", authorization);
        }
        QNetworkReply *reply = m_network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The client's own limit.
        QTimer::singleShot(180000, &loop, &QEventLoop::quit);
        // Blocks until the reply finishes or 180000 ms, three minutes, pass, whichever is first.
        loop.exec();
        // After a timeout the reply has not finished, so the status reads 0.
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
        // The reply is freed later by the event loop, after its fields have been copied out.
        reply->deleteLater();
        return answer;
    }

    std::unique_ptr<BackendClient> m_client;
    QNetworkAccessManager m_network;
};

QTEST_MAIN(TstConvertService)
#include "tst_convert_service.moc"
