#pragma once

// Reading a FictionBook 2 e-book as the plain list of its paragraphs: the titles, subtitles and
// paragraphs of every body (the main text, then notes) in document order.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace tavrin {

struct Fb2Limits {
    // Attached files are at most 25 MiB; a book far larger is refused before it is read.
    qsizetype maxBytes = 64 * 1024 * 1024;
    // Elements nested deeper than this make the book unreadable (no real book comes close).
    int maxDepth = 256;
    // An element with more attributes makes the book unreadable; checked before parsing, as the
    // XML reader takes time growing with the square of one element's attributes.
    int maxAttributes = 256;
    // Set from elsewhere to stop a read under way (its viewer went away): the read then ends at
    // the next element with an error.
    std::shared_ptr<const std::atomic_bool> cancelled;
};

// Whether some start tag in the text carries more than `limit` attributes (comments, CDATA,
// processing instructions and declarations are skipped). One pass over the text.
bool hasTooManyAttributes(QStringView text, int limit);

struct Fb2Paragraphs {
    QStringList paragraphs; // trimmed, none empty
    QString error;          // why the book could not be read; empty on success
};

// The book's text as the declared encoding says: windows-1251 (and its aliases) by the
// application's own table, UTF-8 and undeclared books as UTF-8 with malformed sequences
// replaced, UTF-16 by its byte-order mark, any other encoding Qt knows by Qt; an encoding Qt does
// not know is read as UTF-8.
QString decodeFb2Text(const QByteArray &bytes);

// The encoding named in the XML declaration at the start of the bytes, lower-cased; empty when
// there is none.
QString declaredXmlEncoding(const QByteArray &bytes);

// The paragraphs, or an error when the bytes are no well-formed XML, nest too deep, are too large
// or hold no body. A `p` inside a `title` is not taken on its own: the title's whole text is.
Fb2Paragraphs readFb2Paragraphs(const QByteArray &bytes, const Fb2Limits &limits = {});

// The paragraphs, empty on any failure.
QStringList parseFb2Paragraphs(const QByteArray &bytes);

} // namespace tavrin
