/*
 * Serves the object routes of the storage API: upload, download (caller-checked, signed link and
 * public), signing links, and single and bulk delete. Object rows live in storage.objects and the
 * bytes in files under <dataDir>/storage/<bucket>/<key>. handle parses the path and method and
 * picks a method. Most methods first check the caller's token, then give the pool a job that runs
 * on a database connection and returns an Outcome of an error, a reply and an optional file path.
 * run turns that Outcome into the HTTP reply and opens the file to stream. Caller-checked jobs
 * query under beginRequestTransaction with the caller's request context.
 */
#include "storage/storage_service.h"

#include "db/request_transaction.h"
#include "http/json_input.h"
#include "http/spooled_body.h"
#include "rest/rest_service.h"
#include "storage/multipart.h"
#include "storage/object_key.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tavrin::server {

namespace {

// Each error carries a status code as text, a code, an error label and a message, the four fields
// storageErrorReply sends.
StorageError notFound() {
    return {"404", "NoSuchKey", "not_found", QStringLiteral("Object not found")};
}

StorageError bucketNotFound() {
    return {"404", "NoSuchBucket", "Bucket not found", QStringLiteral("Bucket not found")};
}

StorageError invalidKey(const QString &key) {
    return {"400", "InvalidKey", "InvalidKey", QStringLiteral("Invalid key: ") + key};
}

// Maps a database failure by SQLSTATE. A unique violation becomes 409 Duplicate, which is what an
// upload without upsert hits on an existing key. Insufficient privilege becomes 403, and anything
// else passes the database message on as 500.
StorageError fromPg(const PgError &e) {
    if (e.sqlstate == "23505")
        return {"409", "ResourceAlreadyExists", "Duplicate", QStringLiteral("The resource already exists")};
    if (e.sqlstate == "42501")
        return {"403", "AccessDenied", "Unauthorized",
                QStringLiteral("new row violates row-level security policy")};
    return {"500", "InternalError", "internal", QString::fromUtf8(e.message)};
}

// Any fault other than expiry or a bad signature is reported as a malformed token.
QString jwtMessage(const JwtCheck &check) {
    switch (check.fault) {
    case JwtFault::Expired:
        return QStringLiteral("\"exp\" claim timestamp check failed");
    case JwtFault::BadSignature:
        return QStringLiteral("signature verification failed");
    default:
        return QStringLiteral("Invalid Compact JWS");
    }
}

// HTTP date format, built with the C locale so day and month names are English whatever the system
// locale is.
QByteArray httpDate(const QDateTime &time) {
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// A non-object (including a failed parse), a missing key or a non-string value yields the
// fallback.
QByteArray textOf(const Json &object, const char *key, const char *fallback) {
    const auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() && it->is_string() ? QByteArray::fromStdString(it->get<std::string>())
                                                 : QByteArray(fallback);
}

// Types a browser would run as a page of the storage origin.
bool isActiveContent(const QByteArray &mime) {
    // Parameters are dropped and the type is lowercased first, so "Text/HTML; charset=utf-8"
    // counts as text/html.
    const QByteArray bare = mime.split(';').front().trimmed().toLower();
    return bare == "text/html" || bare == "application/xhtml+xml";
}

// The object's stored metadata as a download reply; the file follows as its body. The type
// is never sniffed, and a page is only ever saved, not shown.
HttpReply fileReply(const Json &metadata, const QByteArray &updatedAt) {
    HttpReply reply;
    reply.status = 200;
    const QByteArray mime = textOf(metadata, "mimetype", "application/octet-stream");
    reply.setHeader("Content-Type", mime);
    reply.setHeader("X-Content-Type-Options", "nosniff");
    if (isActiveContent(mime))
        reply.setHeader("Content-Disposition", "attachment");
    reply.setHeader("ETag", textOf(metadata, "eTag", ""));
    // updatedAt is the UTC ISO text that the download queries format with millisecond precision.
    reply.setHeader("Last-Modified",
                    httpDate(QDateTime::fromString(QString::fromUtf8(updatedAt), Qt::ISODateWithMs)));
    reply.setHeader("Accept-Ranges", "bytes");
    return reply;
}

StorageError cannotStore() {
    return {"500", "InternalError", "internal", QStringLiteral("could not store the object")};
}

StorageError invalidForm(const QString &message) {
    return {"400", "InvalidRequest", "Invalid Input", message};
}

// The file a form upload carries, with the type and caching its fields ask for.
struct UploadedFile {
    std::shared_ptr<SpooledBody> content;
    QByteArray mime;
    QByteArray cacheControl;
};

// Browser clients send a form: the file part is the content, a "cacheControl" field gives
// seconds and a "contentType" field overrides the part's type. The received form is read
// through a mapping of its file and the file part copied out a piece at a time, so that
// neither is ever held whole in memory.
std::variant<UploadedFile, StorageError> filePartOf(const SpooledBody &form, const QByteArray &contentType,
                                                    const QString &spoolFolder) {
    // Mapping a zero-length file fails, so an empty form gets a null pointer and an empty body,
    // which the parser then refuses for lacking a delimiter.
    QFile file(form.path());
    if (!file.open(QIODevice::ReadOnly))
        return cannotStore();
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        return cannotStore();
    // fromRawData wraps the mapping without copying, and the parts point into it; the mapping
    // lives as long as file does, which covers the copy below.
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
    const auto parts = parseMultipartFormData(contentType, body);
    if (!parts)
        return invalidForm(QStringLiteral("Malformed multipart/form-data body"));
    UploadedFile out;
    const MultipartPart *filePart = nullptr;
    // The first part with a filename is the file, and later file parts are ignored. A cacheControl
    // field of 3600 becomes "max-age=3600", and a blank one is skipped.
    for (const MultipartPart &part : *parts) {
        if (part.filename && !filePart)
            filePart = &part;
        else if (!part.filename && part.name == "cacheControl" && !part.data.trimmed().isEmpty())
            out.cacheControl = "max-age=" + part.data.trimmed().toByteArray();
        else if (!part.filename && part.name == "contentType")
            out.mime = part.data.trimmed().toByteArray();
    }
    if (!filePart)
        return invalidForm(QStringLiteral("The multipart body has no file part"));
    // A contentType field wins over the file part's own Content-Type; if both are empty, upload
    // later falls back to application/octet-stream.
    if (out.mime.isEmpty())
        out.mime = filePart->contentType;
    out.content = SpooledBody::create(spoolFolder);
    if (!out.content)
        return cannotStore();
    // The part is copied in 1 MiB pieces, so a 2.5 MiB part takes three appends of 1, 1 and 0.5
    // MiB.
    constexpr qsizetype kPiece = 1024 * 1024;
    for (qsizetype at = 0; at < filePart->data.size(); at += kPiece)
        if (!out.content->append(filePart->data.sliced(at, qMin(kPiece, filePart->data.size() - at))))
            return cannotStore();
    if (!out.content->finish())
        return cannotStore();
    return out;
}

// The database builds each row's JSON text, so deleted rows can go into the reply without being
// decoded and encoded again.
const char *const kObjectColumns =
    "json_build_object('name', name, 'bucket_id', bucket_id, 'owner', owner, 'id', id, "
    "'updated_at', updated_at, 'created_at', created_at, 'last_accessed_at', last_accessed_at, "
    "'metadata', metadata)::text";

} // namespace

// Only the first digit of statusCode picks the HTTP status: any 5xx gives 500 and every other
// code, 404 and 413 included, gives 400, with the specific code left in the JSON body.
HttpReply storageErrorReply(const StorageError &error) {
    const int status = error.statusCode.startsWith('5') ? 500 : 400;
    return jsonReply(status, Json{{"statusCode", error.statusCode.toStdString()},
                                  {"code", error.code.toStdString()},
                                  {"error", error.error.toStdString()},
                                  {"message", error.message.toStdString()}});
}

// The spool folder is cleared when the service is constructed.
StorageService::StorageService(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool)
    : m_root(config.dataDir + QStringLiteral("/storage"))
    // '~' is in no bucket id, so the folder is no bucket's.
    , m_spoolFolder(m_root + QStringLiteral("/~uploads"))
    , m_sizeLimit(config.storageSizeLimit)
    , m_signedUrlMaxLifetime(config.signedUrlMaxLifetime.count())
    , m_gateway(gateway)
    , m_pool(pool) {
    SpooledBody::clearFolder(m_spoolFolder);
}

// Only POST and PUT to object/<bucket>/<key> are uploads; they get the folder their body is
// spooled into, and every other request gets an empty string.
QString StorageService::spoolFolder(const HttpRequest &request, const QString &subPath) const {
    if (request.method != "POST" && request.method != "PUT")
        return {};
    if (!subPath.startsWith(QLatin1String("object/")))
        return {};
    // Signing takes a small JSON body; only a plain object path is an upload.
    for (const char *prefix : {"object/sign/", "object/public/", "object/authenticated/"})
        if (subPath.startsWith(QLatin1String(prefix)))
            return {};
    return m_spoolFolder;
}

// The role comes from the request's token. Without an allowed role the call is refused as 403,
// naming the token's fault when the token itself failed and "role not allowed" otherwise.
std::variant<RequestContext, StorageError> StorageService::callerContext(const HttpRequest &request) const {
    const CallerCheck caller = identifyCaller(m_gateway, request);
    if (!caller.role)
        return StorageError{"403", "InvalidJWT", "Unauthorized",
                            caller.jwt.ok() ? QStringLiteral("role not allowed") : jwtMessage(caller.jwt)};
    return RequestContext{*caller.role, request.method, request.path.toUtf8(), headersJson(request)};
}

// Two levels of failure are handled: a database error thrown inside the job, mapped by SQLSTATE,
// and an error the job set on its Outcome. cancel passes the request's cancellation on to the
// pool, and only upload supplies one.
QCoro::Task<HttpReply> StorageService::run(std::function<Outcome(PgConnection &)> job, CancelHandle cancel) {
    const DbResult<Outcome> result = co_await m_pool.run<Outcome>(std::move(job), std::move(cancel));
    if (result.error)
        co_return storageErrorReply(fromPg(*result.error));
    if (result.value->error)
        co_return storageErrorReply(*result.value->error);
    HttpReply reply = result.value->reply;
    if (!result.value->file.isEmpty()) {
        // Opened here, on the thread that sends it; the open file stays the same object even
        // if an upload replaces it meanwhile.
        auto file = std::make_shared<QFile>(result.value->file);
        if (!file->open(QIODevice::ReadOnly))
            co_return storageErrorReply(notFound());
        reply.bodyStreamSize = file->size();
        reply.bodyStream = std::move(file);
    }
    co_return reply;
}

// The header-time form of the caller check, used by ServerApp::checkHead before the body is read.
std::optional<HttpReply> StorageService::checkCaller(const HttpRequest &request) const {
    const auto context = callerContext(request);
    if (const auto *e = std::get_if<StorageError>(&context))
        return storageErrorReply(*e);
    return std::nullopt;
}

// Paths look like object/[sign/|public/|authenticated/]<bucket>[/<key>]. The first slash after the
// mode splits bucket from key, so object/photos/a/b.png is bucket photos, key a/b.png.
QCoro::Task<HttpReply> StorageService::handle(HttpRequest request, QString subPath) {
    if (!subPath.startsWith(QLatin1String("object/")))
        co_return storageErrorReply({"404", "NotFound", "not_found", QStringLiteral("Route not found")});
    QString rest = subPath.mid(7);
    QString mode;
    for (const char *prefix : {"sign/", "public/", "authenticated/"}) {
        if (rest.startsWith(QLatin1String(prefix))) {
            mode = QLatin1String(prefix);
            rest = rest.mid(mode.size());
            break;
        }
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString bucket = slash < 0 ? rest : rest.left(slash);
    const QString key = slash < 0 ? QString() : rest.mid(slash + 1);
    if (!isValidBucketId(bucket))
        co_return storageErrorReply(bucketNotFound());
    const QByteArray &m = request.method;

    // DELETE on a bucket with no key is the bulk delete, whose names come in the JSON body.
    if (mode.isEmpty() && key.isEmpty() && m == "DELETE")
        co_return co_await removeMany(std::move(request), bucket);
    if (key.isEmpty())
        co_return storageErrorReply({"404", "NotFound", "not_found", QStringLiteral("Route not found")});
    if (!isValidObjectKey(key))
        co_return storageErrorReply(invalidKey(key));
    if (mode == QLatin1String("sign/") && m == "POST")
        co_return co_await sign(std::move(request), bucket, key);
    if (mode == QLatin1String("sign/") && m == "GET")
        co_return co_await signedDownload(std::move(request), bucket, key);
    if (mode == QLatin1String("public/") && m == "GET")
        co_return co_await publicDownload(std::move(request), bucket, key);
    if ((mode.isEmpty() || mode == QLatin1String("authenticated/")) && m == "GET")
        co_return co_await download(std::move(request), bucket, key);
    if (mode.isEmpty() && (m == "POST" || m == "PUT")) {
        // PUT always replaces; POST replaces only when x-upsert is true, otherwise an existing key
        // fails as Duplicate.
        const bool upsert = m == "PUT" || request.header("x-upsert").toLower() == "true";
        co_return co_await upload(std::move(request), bucket, key, upsert);
    }
    if (mode.isEmpty() && m == "DELETE")
        co_return co_await removeOne(std::move(request), bucket, key);
    co_return storageErrorReply({"404", "NotFound", "not_found", QStringLiteral("Route not found")});
}

QCoro::Task<HttpReply> StorageService::upload(HttpRequest request, QString bucket, QString key, bool upsert) {
    auto context = callerContext(request);
    if (auto *e = std::get_if<StorageError>(&context))
        co_return storageErrorReply(*e);
    const auto path = objectFilePath(m_root, bucket, key);
    if (!path)
        co_return storageErrorReply(invalidKey(key));
    // The body arrives in a file of its own; one kept in memory (an empty one) is written out
    // the same way, so that every object is moved into place whole.
    std::shared_ptr<SpooledBody> received = request.bodyFile;
    if (!received) {
        received = SpooledBody::create(m_spoolFolder);
        if (!received || !received->append(request.body) || !received->finish())
            co_return storageErrorReply(cannotStore());
    }
    // The job runs on a pool connection while this coroutine waits, so it captures plain copies
    // and not the service or the request.
    const qint64 sizeLimit = m_sizeLimit;
    const QString spoolFolder = m_spoolFolder;
    const QByteArray contentType = request.header("content-type");
    const QByteArray cacheHeader = request.header("cache-control");
    const RequestContext ctx = std::get<RequestContext>(context);
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        std::shared_ptr<SpooledBody> content = received;
        QByteArray mime = contentType;
        QByteArray cacheControl = cacheHeader;
        // A form body is parsed inside the job, off the event loop. Its file part becomes the
        // content, and its fields replace the request's type and cache headers.
        if (isMultipartFormData(contentType)) {
            auto file = filePartOf(*received, contentType, spoolFolder);
            if (auto *e = std::get_if<StorageError>(&file)) {
                out.error = *e;
                return out;
            }
            content = std::move(std::get<UploadedFile>(file).content);
            mime = std::get<UploadedFile>(file).mime;
            cacheControl = std::get<UploadedFile>(file).cacheControl;
        }
        if (mime.isEmpty())
            mime = "application/octet-stream";
        if (cacheControl.isEmpty())
            cacheControl = "no-cache";
        // The ETag is the quoted hex MD5 of the stored bytes, so identical content gets identical
        // tags.
        const QByteArray etag = '"' + content->md5().toHex() + '"';
        const Json metadata = {
            {"eTag", etag.toStdString()},
            {"size", content->size()},
            {"mimetype", mime.toStdString()},
            {"cacheControl", cacheControl.toStdString()},
            {"lastModified", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
            {"contentLength", content->size()},
            {"httpStatusCode", 200}};
        // The bucket's limits are read inside the same transaction as the insert, before the
        // caller's context is applied.
        c.exec("BEGIN");
        const PgRows bucketRows =
            c.exec("select file_size_limit, allowed_mime_types::text[] from storage.buckets where id = $1",
                   {bucket.toUtf8()});
        if (bucketRows.empty()) {
            out.error = bucketNotFound();
            return out;
        }
        // A null or zero bucket limit leaves only the server-wide limit: with a 10 MiB server
        // limit and a 1 MiB bucket limit, a 2 MiB file fails with 413.
        const qint64 bucketLimit = bucketRows.at(0, 0) ? bucketRows.at(0, 0)->toLongLong() : 0;
        if (content->size() > sizeLimit || (bucketLimit > 0 && content->size() > bucketLimit)) {
            out.error = StorageError{"413", "EntityTooLarge", "Payload too large",
                                     QStringLiteral("The object exceeded the maximum allowed size")};
            return out;
        }
        if (bucketRows.at(0, 1)) {
            const QByteArray allowed = *bucketRows.at(0, 1);
            const QByteArray bare = mime.split(';').front().trimmed();
            // The array arrives as text such as {image/png,image/jpeg}; the braces are cut off,
            // the items split on commas and compared exactly with the type minus its parameters. A
            // null column allows any type.
            if (!allowed.mid(1, allowed.size() - 2).split(',').contains(bare)) {
                out.error = StorageError{
                    "415", "InvalidMimeType", "invalid_mime_type",
                    QStringLiteral("mime type %1 is not supported").arg(QString::fromUtf8(bare))};
                return out;
            }
        }
        applyRequestContext(c, ctx);
        // Upsert replaces the metadata, owner and updated_at of an existing row and keeps its id.
        const QByteArray conflict =
            upsert ? " on conflict (bucket_id, name) do update set metadata = excluded.metadata, "
                     "owner = excluded.owner, updated_at = now()"
                   : "";
        // nullif turns an empty subject into a NULL owner.
        const PgValue id = c.exec("insert into storage.objects (bucket_id, name, owner, metadata) values "
                                  "($1, $2, nullif($3, '')::uuid, $4::jsonb)" +
                                      conflict + " returning id",
                                  {bucket.toUtf8(), key.toUtf8(), ctx.identity.subject, toBytes(metadata)})
                               .scalar();
        // The file goes in place, whole and in one step, before the row is committed; a
        // failure rolls the row back and the received file goes with the request.
        QDir().mkpath(QFileInfo(*path).absolutePath());
        if (!content->moveTo(*path))
            throw PgError("58030", "could not store the object");
        c.exec("COMMIT");
        out.reply = jsonReply(
            200, Json{{"Key", (bucket + QLatin1Char('/') + key).toStdString()}, {"Id", id->toStdString()}});
        return out;
    };
    co_return co_await run(std::move(job), request.cancel);
}

QCoro::Task<HttpReply> StorageService::download(HttpRequest request, QString bucket, QString key) {
    auto context = callerContext(request);
    if (auto *e = std::get_if<StorageError>(&context))
        co_return storageErrorReply(*e);
    // A path that fails the name checks is reported only after the row is read, and then as not
    // found.
    const auto path = objectFilePath(m_root, bucket, key);
    const RequestContext ctx = std::get<RequestContext>(context);
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        // The row is read under the caller's context, so an object the caller may not see gets the
        // same 404 as a missing one.
        beginRequestTransaction(c, ctx, true);
        const PgRows rows = c.exec("select metadata::text, to_char(updated_at at time zone 'UTC', "
                                   "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') from storage.objects "
                                   "where bucket_id = $1 and name = $2",
                                   {bucket.toUtf8(), key.toUtf8()});
        // The transaction ends before the file is touched; run opens the file afterwards.
        c.exec("COMMIT");
        if (rows.empty() || !path) {
            out.error = notFound();
            return out;
        }
        out.file = *path;
        const QByteArray meta = rows.at(0, 0).value_or("{}");
        out.reply =
            fileReply(Json::parse(meta.constBegin(), meta.constEnd(), nullptr, false), *rows.at(0, 1));
        // The stored cacheControl, or no-cache, becomes the reply's Cache-Control.
        out.reply.setHeader("Cache-Control",
                            textOf(Json::parse(meta.constBegin(), meta.constEnd(), nullptr, false),
                                   "cacheControl", "no-cache"));
        return out;
    };
    co_return co_await run(std::move(job));
}

// Issues a link token only after checking that the caller can see the object; from then on the
// token alone grants the download until it expires.
QCoro::Task<HttpReply> StorageService::sign(HttpRequest request, QString bucket, QString key) {
    auto context = callerContext(request);
    if (auto *e = std::get_if<StorageError>(&context))
        co_return storageErrorReply(*e);
    const Json body = parseClientJson(request.body).value_or(Json());
    const auto expires = body.is_object() ? body.find("expiresIn") : body.end();
    // expiresIn must be a number from 1 up to the configured maximum; a fraction is truncated, so
    // 90.7 gives 90 seconds.
    if (!body.is_object() || expires == body.end() || !expires->is_number() || expires->get<double>() < 1)
        co_return storageErrorReply(
            {"400", "InvalidRequest", "Invalid Input",
             QStringLiteral("body/expiresIn must be a number of seconds of at least 1")});
    if (expires->get<double>() > double(m_signedUrlMaxLifetime))
        co_return storageErrorReply(
            {"400", "InvalidRequest", "Invalid Input",
             QStringLiteral("body/expiresIn must be at most %1 seconds").arg(m_signedUrlMaxLifetime)});
    const qint64 expiresIn = static_cast<qint64>(expires->get<double>());
    const RequestContext ctx = std::get<RequestContext>(context);
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        beginRequestTransaction(c, ctx, true);
        const bool visible = !c.exec("select 1 from storage.objects where bucket_id = $1 and name = $2",
                                     {bucket.toUtf8(), key.toUtf8()})
                                  .empty();
        c.exec("COMMIT");
        if (!visible)
            out.error = notFound();
        return out;
    };
    // Awaited directly instead of through run, because the reply is built here once the check
    // passes.
    const DbResult<Outcome> result = co_await m_pool.run<Outcome>(std::move(job));
    if (result.error)
        co_return storageErrorReply(fromPg(*result.error));
    if (result.value->error)
        co_return storageErrorReply(*result.value->error);
    const qint64 now = m_gateway.now();
    const QString url = bucket + QLatin1Char('/') + key;
    const QByteArray token =
        m_gateway.sign(Json{{"url", url.toStdString()}, {"iat", now}, {"exp", now + expiresIn}});
    // The token names the key as it is; the link spells it escaped, so that a '?', '#' or
    // '%' in a name stays part of the path.
    QByteArray escaped;
    // Each segment is encoded on its own so the slashes stay: "a b/c?d" becomes a%20b/c%3Fd.
    for (const QString &segment : url.split(QLatin1Char('/')))
        escaped += (escaped.isEmpty() ? "" : "/") + QUrl::toPercentEncoding(segment);
    co_return jsonReply(200,
                        Json{{"signedURL", ("/object/sign/" + escaped + "?token=" + token).toStdString()}});
}

QCoro::Task<HttpReply> StorageService::signedDownload(HttpRequest request, QString bucket, QString key) {
    // A missing token is verified as an empty string and is refused.
    const QByteArray token = request.queryValue(QStringLiteral("token")).value_or(QString()).toUtf8();
    const JwtCheck check = m_gateway.verify(token);
    if (!check.ok())
        co_return storageErrorReply({"400", "InvalidJWT", "InvalidJWT", jwtMessage(check)});
    const QString url = bucket + QLatin1Char('/') + key;
    // The token must name exactly this bucket and key, so a link for one object opens no other.
    if (textOf(check.claims, "url", "") != url.toUtf8())
        co_return storageErrorReply(
            {"400", "InvalidSignature", "InvalidSignature", QStringLiteral("Invalid signature")});
    const auto exp = check.claims.find("exp");
    // A missing or non-integer exp gives 0, used only for the Expires header.
    const qint64 expiry =
        exp != check.claims.end() && exp->is_number_integer() ? exp->get<qint64>() : qint64(0);
    const auto path = objectFilePath(m_root, bucket, key);
    const auto download = request.queryValue(QStringLiteral("download"));
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        // The token is the permission: the row is read by the server itself.
        const PgRows rows = c.exec("select metadata::text, to_char(updated_at at time zone 'UTC', "
                                   "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') from storage.objects "
                                   "where bucket_id = $1 and name = $2",
                                   {bucket.toUtf8(), key.toUtf8()});
        if (rows.empty() || !path) {
            out.error = notFound();
            return out;
        }
        out.file = *path;
        const QByteArray meta = rows.at(0, 0).value_or("{}");
        out.reply =
            fileReply(Json::parse(meta.constBegin(), meta.constEnd(), nullptr, false), *rows.at(0, 1));
        out.reply.setHeader("Expires", httpDate(QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC)));
        // ?download makes the reply an attachment; a value also names the file, percent-encoded,
        // in both the plain and the UTF-8 extended form.
        if (download) {
            if (download->isEmpty()) {
                out.reply.setHeader("Content-Disposition", "attachment;");
            } else {
                const QByteArray name = QUrl::toPercentEncoding(*download);
                out.reply.setHeader("Content-Disposition",
                                    "attachment; filename=" + name + "; filename*=UTF-8''" + name + ";");
            }
        }
        return out;
    };
    co_return co_await run(std::move(job));
}

// There is no caller check: the bucket's public flag is the only permission, and a private or
// unknown bucket answers as not found.
QCoro::Task<HttpReply> StorageService::publicDownload(HttpRequest request, QString bucket, QString key) {
    Q_UNUSED(request);
    const auto path = objectFilePath(m_root, bucket, key);
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        if (c.exec("select 1 from storage.buckets where id = $1 and public", {bucket.toUtf8()}).empty()) {
            out.error = bucketNotFound();
            return out;
        }
        const PgRows rows = c.exec("select metadata::text, to_char(updated_at at time zone 'UTC', "
                                   "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') from storage.objects "
                                   "where bucket_id = $1 and name = $2",
                                   {bucket.toUtf8(), key.toUtf8()});
        if (rows.empty() || !path) {
            out.error = notFound();
            return out;
        }
        out.file = *path;
        const QByteArray meta = rows.at(0, 0).value_or("{}");
        out.reply =
            fileReply(Json::parse(meta.constBegin(), meta.constEnd(), nullptr, false), *rows.at(0, 1));
        return out;
    };
    co_return co_await run(std::move(job));
}

// Names that fail key validation are dropped silently and show up only by their absence from the
// reply. The rest are packed into one text[] literal, escaped the same way as arrayLiteral.
QCoro::Task<HttpReply> StorageService::removeMany(HttpRequest request, QString bucket) {
    auto context = callerContext(request);
    if (auto *e = std::get_if<StorageError>(&context))
        co_return storageErrorReply(*e);
    const Json body = parseClientJson(request.body).value_or(Json());
    const auto prefixes = body.is_object() ? body.find("prefixes") : body.end();
    if (!body.is_object() || prefixes == body.end() || !prefixes->is_array() || prefixes->empty())
        co_return storageErrorReply({"400", "InvalidRequest", "Invalid Input",
                                     QStringLiteral("body/prefixes must NOT have fewer than 1 items")});
    std::vector<QString> keys;
    for (const Json &p : *prefixes) {
        if (!p.is_string())
            co_return storageErrorReply({"400", "InvalidRequest", "Invalid Input",
                                         QStringLiteral("body/prefixes must be an array of strings")});
        const QString k = QString::fromStdString(p.get<std::string>());
        if (isValidObjectKey(k))
            keys.push_back(k);
    }
    QByteArray names = "{";
    for (const QString &k : keys) {
        if (names.size() > 1)
            names += ',';
        QByteArray item = k.toUtf8();
        item.replace('\\', "\\\\").replace('"', "\\\"");
        names += '"' + item + '"';
    }
    names += '}';
    const RequestContext ctx = std::get<RequestContext>(context);
    const QString root = m_root;
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        beginRequestTransaction(c, ctx, false);
        const PgRows rows =
            c.exec(QByteArray("delete from storage.objects where bucket_id = $1 and name = any($2::text[]) "
                              "returning name, ") +
                       kObjectColumns,
                   {bucket.toUtf8(), names});
        c.exec("COMMIT");
        QByteArray array = "[";
        // Files are removed after the commit, one per deleted row, and the reply is the JSON array
        // of the deleted objects in the order the database returned them.
        for (const auto &row : rows.rows) {
            if (const auto path =
                    objectFilePath(root, bucket, QString::fromUtf8(row[0].value_or(QByteArray()))))
                QFile::remove(*path);
            if (array.size() > 1)
                array += ',';
            array += row[1].value_or("null");
        }
        array += ']';
        out.reply.status = 200;
        out.reply.setHeader("Content-Type", "application/json; charset=utf-8");
        out.reply.body = array;
        return out;
    };
    co_return co_await run(std::move(job));
}

// No deleted row gives 404, whether the key is missing or the caller's context hides or protects
// it.
QCoro::Task<HttpReply> StorageService::removeOne(HttpRequest request, QString bucket, QString key) {
    auto context = callerContext(request);
    if (auto *e = std::get_if<StorageError>(&context))
        co_return storageErrorReply(*e);
    const RequestContext ctx = std::get<RequestContext>(context);
    const auto path = objectFilePath(m_root, bucket, key);
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        beginRequestTransaction(c, ctx, false);
        const PgRows rows =
            c.exec("delete from storage.objects where bucket_id = $1 and name = $2 returning id",
                   {bucket.toUtf8(), key.toUtf8()});
        c.exec("COMMIT");
        if (rows.empty()) {
            out.error = notFound();
            return out;
        }
        // The file is removed only after the row deletion has committed.
        if (path)
            QFile::remove(*path);
        out.reply = jsonReply(200, Json{{"message", "Successfully deleted"}});
        return out;
    };
    co_return co_await run(std::move(job));
}

} // namespace tavrin::server
