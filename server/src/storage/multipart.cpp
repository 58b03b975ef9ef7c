/*
 * Splits a multipart/form-data body held in memory into its parts without copying their bytes,
 * since each part's data is a view into the body. It takes the boundary from the content type,
 * walks from one delimiter to the next, reads each part's header block for its disposition, name,
 * filename and type, and stops at the closing "--". Caps on boundary length, part count and header
 * size bound the work any body can cause, and any deviation makes the whole parse fail.
 */
#include "storage/multipart.h"

#include <QList>

namespace tavrin::server {

namespace {

// A 33rd part, or a part header block over 8 KiB, fails the whole parse.
constexpr int kMaxParts = 32;
constexpr qsizetype kMaxPartHeaderBytes = 8 * 1024;

// The value of a "; key=value" parameter of a header, unquoted; nullopt when absent.
std::optional<QByteArray> parameter(const QByteArray &header, const QByteArray &key) {
    // Index 0 is the header's main value, so parameters start at 1. Keys are lowercased before
    // comparing, so callers pass lowercase keys. A quoted value loses its quotes and backslash
    // escapes: boundary="a b" gives a b.
    const QList<QByteArray> items = header.split(';');
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QByteArray item = items[i].trimmed();
        const qsizetype equals = item.indexOf('=');
        if (equals <= 0 || item.left(equals).trimmed().toLower() != key)
            continue;
        QByteArray value = item.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
            value.replace("\\\"", "\"").replace("\\\\", "\\");
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

bool isMultipartFormData(const QByteArray &contentType) {
    return contentType.split(';').front().trimmed().toLower() == "multipart/form-data";
}

std::optional<std::vector<MultipartPart>> parseMultipartFormData(const QByteArray &contentType,
                                                                 const QByteArray &body) {
    const auto boundary = parameter(contentType, "boundary");
    // RFC 2046 limits a boundary to 70 characters.
    if (!boundary || boundary->isEmpty() || boundary->size() > 70)
        return std::nullopt;
    const QByteArray dashBoundary = "--" + *boundary;
    const QByteArray delimiter = "\r\n" + dashBoundary;
    // The first boundary opens the body or follows a preamble line.
    qsizetype pos = 0;
    // With a preamble, the first delimiter is found together with its leading CRLF, and the +2
    // skips that CRLF so pos lands on the dashes.
    if (!body.startsWith(dashBoundary)) {
        const qsizetype first = body.indexOf(delimiter);
        if (first < 0)
            return std::nullopt;
        pos = first + 2;
    }
    pos += dashBoundary.size();
    std::vector<MultipartPart> parts;
    while (true) {
        // A "--" right after a boundary closes the body; the parts found so far are returned and
        // any epilogue is ignored.
        if (body.mid(pos, 2) == "--")
            return parts;
        // Transport padding may follow a boundary before its line break.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        // The count is checked before each new part is read, so once 32 parts exist another part
        // fails the parse instead of being dropped.
        if (body.mid(pos, 2) != "\r\n" || int(parts.size()) >= kMaxParts)
            return std::nullopt;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        // A CRLF straight after the boundary line means an empty header block; that part then
        // fails the disposition check below.
        const bool noHeaders = body.mid(pos, 2) == "\r\n";
        if (!noHeaders && (headersEnd < 0 || headersEnd - pos > kMaxPartHeaderBytes))
            return std::nullopt;
        MultipartPart part;
        bool disposed = false;
        if (!noHeaders) {
            // Header lines are split on LF with a trailing CR removed, and a line without a name
            // before its colon fails the parse. Only Content-Disposition and Content-Type are
            // kept, and a repeated one replaces the earlier value.
            for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
                const QByteArray clean = line.endsWith('\r') ? line.chopped(1) : line;
                const qsizetype colon = clean.indexOf(':');
                if (colon <= 0)
                    return std::nullopt;
                const QByteArray name = clean.left(colon).trimmed().toLower();
                const QByteArray value = clean.mid(colon + 1).trimmed();
                if (name == "content-disposition") {
                    if (value.split(';').front().trimmed().toLower() != "form-data")
                        return std::nullopt;
                    disposed = true;
                    part.name = parameter(value, "name").value_or(QByteArray());
                    part.filename = parameter(value, "filename");
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
        }
        if (!disposed)
            return std::nullopt;
        const qsizetype dataStart = noHeaders ? pos + 2 : headersEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not to the data: for
        // "--b\r\nContent-Disposition: form-data; name=x\r\n\r\nhi\r\n--b--" part x holds "hi".
        const qsizetype next = body.indexOf(delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = QByteArrayView(body).sliced(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // pos now sits just past the boundary, where the next pass looks for "--" or a line break.
        pos = next + delimiter.size();
    }
}

} // namespace tavrin::server
