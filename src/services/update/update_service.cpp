/*
 * Does the network side of updating. checkForUpdate builds the manifest address from the
 * configured base and fetches it with a deadline and size cap, without following redirects. It
 * hands the body to parseUpdateManifest and compareWithInstalled, and any failure becomes an Error
 * result. downloadInstaller first checks that the installer is on the update host, then streams it
 * into a QSaveFile while hashing it, and commits only when status, length and hash agree.
 * UpdateDownloadControl links a user's cancel to the running reply.
 */
#include "services/update/update_service.h"

#include "platform/http/http_deadline.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace tavrin {

namespace {

// Caps the manifest body at 256 KiB; a longer reply comes back marked truncated and is rejected.
constexpr qint64 kManifestMaxBytes = 256 * 1024;

QUrl manifestUrl(const QString &base) {
    QString text = base;
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return QUrl(text + QStringLiteral("/version.json"));
}

} // namespace

void UpdateDownloadControl::cancel() {
    m_cancelled = true;
    // The QPointer becomes null once the reply is destroyed, so a cancel after the download has
    // ended only sets the flag.
    if (m_reply) {
        m_reply->abort();
    }
}

void UpdateDownloadControl::attach(QNetworkReply *reply) {
    m_reply = reply;
    // Covers a cancel that came before the reply existed: the reply is aborted as soon as it is
    // attached.
    if (m_cancelled && reply) {
        reply->abort();
    }
}

UpdateService::UpdateService(QNetworkAccessManager *network, UpdateConfig config,
                             UpdateServiceOptions options)
    : m_network(network)
    , m_config(std::move(config))
    , m_options(std::move(options)) {}

QCoro::Task<UpdateCheckResult> UpdateService::checkForUpdate() {
    const QUrl url = manifestUrl(m_config.baseUrl);
    // An empty base or an untrusted address yields the default result, whose status is Error.
    if (m_config.baseUrl.isEmpty() || !isTrustedUpdateAddress(url)) {
        co_return UpdateCheckResult{};
    }
    try {
        QNetworkRequest request(url);
        // Redirects would lead the manifest away from the update host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        HttpLimits limits;
        limits.totalDeadline = m_options.manifestDeadline;
        limits.maxBodyBytes = kManifestMaxBytes;
        const HttpResponse response =
            co_await sendHttpRequest(m_network, std::move(request), QByteArrayLiteral("GET"), {}, limits);
        // Any status other than 200 counts as a failed check, and that includes redirects under
        // the manual policy.
        if (response.status() != 200 || response.bodyTruncated) {
            co_return UpdateCheckResult{};
        }
        const std::optional<UpdateInfo> manifest = parseUpdateManifest(response.body);
        if (!manifest) {
            co_return UpdateCheckResult{};
        }
        co_return compareWithInstalled(*manifest, installedBuildNumber(m_config.installedBuild));
    } catch (...) {
        co_return UpdateCheckResult{};
    }
}

QString UpdateService::installerFileName(const QUrl &url) const {
    if (m_options.windows) {
        return QStringLiteral("tavrin-setup.exe");
    }
    // The name goes into a path: only a plain name of safe characters is taken from the address.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+~-]{0,120}$"));
    const QString name = url.fileName();
    // The pattern alone lets "a..b" through, so two dots anywhere in the name are refused
    // separately.
    if (plain.match(name).hasMatch() && !name.contains(QStringLiteral(".."))) {
        return name;
    }
    return QStringLiteral("tavrin-update.deb");
}

QCoro::Task<QString> UpdateService::downloadInstaller(UpdateInfo info, std::function<void(double)> progress,
                                                      std::shared_ptr<UpdateDownloadControl> control) {
    const QUrl url(installerUrl(info));
    const QUrl base(m_config.baseUrl);
    if (url.isEmpty() || !url.isValid()) {
        throw UpdateDownloadError("no installer address");
    }
    if (!isTrustedUpdateAddress(url) || !isOnUpdateHost(url, base)) {
        throw UpdateDownloadError("the installer is not on the update host");
    }
    QString folder = m_options.cacheFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    }
    if (!QDir().mkpath(folder)) {
        throw UpdateDownloadError("cannot make the cache folder");
    }
    const QString path = QDir(folder).filePath(installerFileName(url));

    // Written beside the target and renamed into place only when complete and verified: a failed,
    // cut or cancelled download leaves nothing behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw UpdateDownloadError("cannot write the installer file");
    }
    QNetworkRequest request(url);
    // Each redirect waits for the redirected handler below to allow it or abort.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(int(m_options.downloadInactivity.count()));
    // The reply is released with deleteLater, so it is not deleted in the middle of delivering its
    // own signals.
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply{m_network->get(request)};
    if (control) {
        control->attach(reply.get());
    }
    QNetworkReply *raw = reply.get();
    // A redirect may not lead away from the update host.
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, base](const QUrl &target) {
        if (isTrustedUpdateAddress(target) && isOnUpdateHost(target, base)) {
            emit raw->redirectAllowed();
        } else {
            raw->abort();
        }
    });

    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool writeFailed = false;
    const auto pump = [&] {
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Nothing is written until the status is 200, so the body of an error or redirect never
        // reaches the file or the hash.
        if (status != 200 || writeFailed || !raw->isOpen()) {
            return;
        }
        const QByteArray chunk = raw->readAll();
        if (chunk.isEmpty()) {
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            raw->abort();
            return;
        }
        hash.addData(chunk);
        received += chunk.size();
        const qint64 total = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > 0 && progress) {
            progress(std::min(1.0, double(received) / double(total)));
        }
    };
    const QMetaObject::Connection chunks = QObject::connect(raw, &QNetworkReply::readyRead, raw, pump);
    // After the reply finishes, one last pump collects any bytes that arrived without a handled
    // readyRead.
    co_await raw;
    pump();
    QObject::disconnect(chunks);

    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 total = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Cancel is checked first, so an aborted download reports "cancelled" and not the network
    // error the abort causes.
    if (control && control->cancelled()) {
        file.cancelWriting();
        throw UpdateDownloadError("cancelled");
    }
    if (writeFailed) {
        file.cancelWriting();
        throw UpdateDownloadError("cannot write the installer file");
    }
    // Status 0 means no HTTP status was set, as after an abort or a connection failure; the error
    // check that follows catches those.
    if (status != 200 && status != 0) {
        file.cancelWriting();
        throw UpdateDownloadError("HTTP " + std::to_string(status));
    }
    if (raw->error() != QNetworkReply::NoError) {
        file.cancelWriting();
        throw UpdateDownloadError(raw->errorString().toStdString());
    }
    // Content-Length 1000 with 900 bytes received fails here; without a length header, total is 0
    // and this check is skipped.
    if (total > 0 && received != total) {
        file.cancelWriting();
        throw UpdateDownloadError("the download is shorter than announced");
    }
    // Both sides are lower-case hex text: toHex produces lower case, which matches the digest as
    // parseUpdateManifest stores it.
    if (info.sha256 && hash.result().toHex() != *info.sha256) {
        file.cancelWriting();
        throw UpdateDownloadError("the installer does not match the manifest's hash");
    }
    if (!file.commit()) {
        throw UpdateDownloadError("cannot write the installer file");
    }
    co_return path;
}

} // namespace tavrin
