#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

namespace tavrin::server {

// One part of a multipart/form-data body.
struct MultipartPart {
    QByteArray name;
    std::optional<QByteArray> filename; // set for file parts
    QByteArray contentType;
    // The part's bytes within the parsed body, which must outlive it.
    QByteArrayView data;
};

bool isMultipartFormData(const QByteArray &contentType);
// The parts in order (their data pointing into `body`), or nullopt when the body does not follow the form its
// content type names (no boundary, a missing delimiter, a part without headers, too many parts).
std::optional<std::vector<MultipartPart>> parseMultipartFormData(const QByteArray &contentType,
                                                                 const QByteArray &body);

} // namespace tavrin::server
