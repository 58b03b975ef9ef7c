#pragma once

// Converts one document with the proven tools: LibreOffice (headless) renders the office formats,
// plain text, CSV and HTML to PDF; pandoc first turns Markdown, EPUB and FictionBook into a
// self-contained HTML page (in its sandbox: it reads no file but its input and fetches nothing);
// poppler's pdftotext and pdftoppm take PDFs to text and to page images. Every conversion works
// in a folder of its own (also LibreOffice's profile), removed when it ends.

#include "tool_runner.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <string>

namespace tavrin::convert {

enum class SourceKind { Doc, Docx, Odt, Rtf, Txt, Csv, Html, Md, Epub, Fb2, Pdf };
enum class Target { Pdf, Txt, Png };

// By the stored object's extension (storage paths end in the lower-case extension of the name).
std::optional<SourceKind> sourceKindOf(const QString &fileName);
std::optional<Target> targetOf(const QString &text);
bool canConvert(SourceKind source, Target target);

struct Tools {
    QString soffice = QStringLiteral("soffice");
    QString pandoc = QStringLiteral("pandoc");
    QString pdftotext = QStringLiteral("pdftotext");
    QString pdftoppm = QStringLiteral("pdftoppm");
    QString pdfinfo = QStringLiteral("pdfinfo");
};

struct ConverterLimits {
    std::chrono::seconds time{120};
    qint64 maxOutputBytes = 64 * 1024 * 1024;
    int maxPages = 300;
    int pageDpi = 100;
};

struct Converted {
    int status = 200; // 200, or the HTTP status of the failure
    QByteArray body;
    QByteArray contentType;
    std::string error; // for a failure, said to the caller
};

class DocumentConverter {
public:
    DocumentConverter(Tools tools, ConverterLimits limits, ToolRunner::Isolation isolation, QString workRoot);

    // Thread-safe: each call works in a folder of its own.
    Converted convert(const QByteArray &source, SourceKind kind, Target target) const;

private:
    using Deadline = std::chrono::steady_clock::time_point;

    Converted toPdf(const QString &dir, const QString &input, SourceKind kind, Deadline deadline) const;
    Converted toText(const QString &dir, const QString &input, Deadline deadline) const;
    Converted toPageImages(const QString &dir, const QString &input, Deadline deadline) const;
    // Runs a tool; an empty answer means it succeeded.
    std::optional<Converted> runTool(const QString &program, const QStringList &arguments, const QString &dir,
                                     Deadline deadline) const;
    Converted readResult(const QString &path, const QByteArray &contentType) const;

    Tools m_tools;
    ConverterLimits m_limits;
    ToolRunner m_runner;
    QString m_workRoot;
};

} // namespace tavrin::convert
