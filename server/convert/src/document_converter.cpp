/*
 * Converts a document by running external programs in a fresh temporary folder for each call.
 * `convert` checks the pair of kinds, stores the bytes as `source.<extension>` and dispatches to
 * one path. `toPdf` runs pandoc first for Markdown, EPUB and FB2, then LibreOffice. `toText` runs
 * pdftotext. `toPageImages` counts pages with pdfinfo, renders them with pdftoppm and zips the
 * images. Every tool run goes through `m_runner` with one deadline computed at the start, so the
 * time limit covers the whole conversion. `runTool` and `readResult` turn tool outcomes and result
 * files into `Converted` answers with HTTP statuses.
 */
#include "document_converter.h"

#include "zip_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <map>

namespace tavrin::convert {

namespace {

struct KindName {
    const char *extension;
    SourceKind kind;
};

// Used both ways: `sourceKindOf` maps a file extension to a kind, and `extensionOf` names the
// stored input file after its kind.
constexpr KindName kKinds[] = {
    {"doc", SourceKind::Doc},   {"docx", SourceKind::Docx}, {"odt", SourceKind::Odt},
    {"rtf", SourceKind::Rtf},   {"txt", SourceKind::Txt},   {"csv", SourceKind::Csv},
    {"html", SourceKind::Html}, {"md", SourceKind::Md},     {"epub", SourceKind::Epub},
    {"fb2", SourceKind::Fb2},   {"pdf", SourceKind::Pdf},
};

Converted failure(int status, std::string error) {
    return Converted{status, {}, {}, std::move(error)};
}

QString extensionOf(SourceKind kind) {
    for (const KindName &k : kKinds) {
        if (k.kind == kind) {
            return QString::fromLatin1(k.extension);
        }
    }
    return {};
}

// pandoc's reader for the formats it turns into HTML first.
std::optional<QString> pandocReader(SourceKind kind) {
    switch (kind) {
    case SourceKind::Md:
        return QStringLiteral("markdown");
    case SourceKind::Epub:
        return QStringLiteral("epub");
    case SourceKind::Fb2:
        return QStringLiteral("fb2");
    default:
        return std::nullopt;
    }
}

// LibreOffice's import filter and PDF export for a format it reads directly.
QStringList officeArguments(SourceKind kind) {
    // The Text, CSV and HTML filters force the import named here. Any other kind is left to
    // LibreOffice to recognise, with its default PDF export.
    switch (kind) {
    case SourceKind::Txt:
        return {QStringLiteral("--infilter=Text (encoded):UTF8"), QStringLiteral("--convert-to"),
                QStringLiteral("pdf:writer_pdf_Export")};
    case SourceKind::Csv:
        // Comma-separated, double-quoted, UTF-8 (76), from the first line.
        return {QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
                QStringLiteral("pdf:calc_pdf_Export")};
    case SourceKind::Html:
        return {QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                QStringLiteral("pdf:writer_pdf_Export")};
    default:
        return {QStringLiteral("--convert-to"), QStringLiteral("pdf")};
    }
}

// True when any file under `dir`, including hidden ones and those in subfolders such as the
// profile, has reached the cap. This is how a stop by the output cap is told apart from other
// failures.
bool wroteUpToCap(const QString &dir, qint64 cap) {
    QDirIterator files(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        if (files.fileInfo().size() >= cap) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<SourceKind> sourceKindOf(const QString &fileName) {
    // Takes the text after the last dot and ignores case: "notes.tar.DOCX" gives Docx, and a name
    // without a dot gives nothing.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return std::nullopt;
    }
    const QString extension = fileName.mid(dot + 1).toLower();
    for (const KindName &k : kKinds) {
        if (extension == QLatin1String(k.extension)) {
            return k.kind;
        }
    }
    return std::nullopt;
}

std::optional<Target> targetOf(const QString &text) {
    if (text == QLatin1String("pdf")) {
        return Target::Pdf;
    }
    if (text == QLatin1String("txt")) {
        return Target::Txt;
    }
    if (text == QLatin1String("png")) {
        return Target::Png;
    }
    return std::nullopt;
}

bool canConvert(SourceKind source, Target target) {
    // Exactly one side must be PDF: documents become PDFs, and PDFs become text or page images.
    // Docx to txt and pdf to pdf are both refused.
    return (source == SourceKind::Pdf) != (target == Target::Pdf);
}

// The runner is given the output byte cap along with the isolation mode.
DocumentConverter::DocumentConverter(Tools tools, ConverterLimits limits, ToolRunner::Isolation isolation,
                                     QString workRoot)
    : m_tools(std::move(tools))
    , m_limits(limits)
    , m_runner(isolation, limits.maxOutputBytes)
    , m_workRoot(std::move(workRoot)) {}

Converted DocumentConverter::convert(const QByteArray &source, SourceKind kind, Target target) const {
    if (!canConvert(kind, target)) {
        return failure(400, "this conversion is not offered");
    }
    // The kind was taken from a file name, so a PDF's first bytes are checked before any tool sees
    // them.
    if (kind == SourceKind::Pdf && !source.startsWith("%PDF-")) {
        return failure(400, "the source is not a PDF file");
    }
    // A single deadline shared by every tool run of this conversion.
    const Deadline deadline = std::chrono::steady_clock::now() + m_limits.time;
    // `QTemporaryDir` fills in the Xs. The folder and everything the tools wrote in it are removed
    // when `dir` goes out of scope, on every return.
    QTemporaryDir dir(m_workRoot + QStringLiteral("/tavrin-convert-XXXXXX"));
    if (!dir.isValid()) {
        return failure(500, "no working folder for the conversion");
    }
    // A fixed input name, so the caller's file name never reaches a command line.
    const QString input = QStringLiteral("source.") + extensionOf(kind);
    {
        // Scoped so the file is closed before any tool reads it.
        QFile file(dir.filePath(input));
        if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.flush()) {
            return failure(500, "the source could not be stored for the conversion");
        }
    }
    switch (target) {
    case Target::Pdf:
        return toPdf(dir.path(), input, kind, deadline);
    case Target::Txt:
        return toText(dir.path(), input, deadline);
    case Target::Png:
        return toPageImages(dir.path(), input, deadline);
    }
    // Reached only if `target` holds a value outside the three cases.
    return failure(400, "unknown target");
}

std::optional<Converted> DocumentConverter::runTool(const QString &program, const QStringList &arguments,
                                                    const QString &dir, Deadline deadline) const {
    // Outcomes are tested in order: time-out (504), failure to start (500), a stop by the output
    // cap (413), any other non-zero exit (422). A return of nothing means the run succeeded.
    const ToolRun run = m_runner.run(program, arguments, dir, deadline);
    if (run.outcome == ToolRun::Outcome::TimedOut) {
        return failure(504,
                       "the conversion took longer than " + std::to_string(m_limits.time.count()) + " s");
    }
    if (run.outcome == ToolRun::Outcome::FailedToStart) {
        std::fprintf(stderr, "tavrin-convert: %s did not start: %s\n", qPrintable(program),
                     qPrintable(run.output));
        return failure(500, "the converting program is not available");
    }
    if (run.exitCode != 0 && wroteUpToCap(dir, m_limits.maxOutputBytes)) {
        // The cap on written files stopped it: the system ends such a program with a signal (which
        // the sandbox passes on as an exit code).
        return failure(413,
                       "the result is larger than " + std::to_string(m_limits.maxOutputBytes) + " bytes");
    }
    if (run.exitCode != 0) {
        // Only the last 1000 characters of the tool's output go to the log.
        std::fprintf(stderr, "tavrin-convert: %s failed (%d): %s\n", qPrintable(program), run.exitCode,
                     qPrintable(run.output.right(1000)));
        return failure(422, "the document could not be converted");
    }
    return std::nullopt;
}

Converted DocumentConverter::readResult(const QString &path, const QByteArray &contentType) const {
    QFile file(path);
    // An empty or missing result counts as a document the tool could not read.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        // LibreOffice reports a document it cannot read on its output but still exits with 0.
        return failure(422, "the document could not be converted");
    }
    // The size is checked before the file is loaded into memory.
    if (file.size() > m_limits.maxOutputBytes) {
        return failure(413,
                       "the result is larger than " + std::to_string(m_limits.maxOutputBytes) + " bytes");
    }
    return Converted{200, file.readAll(), contentType, {}};
}

Converted DocumentConverter::toPdf(const QString &dir, const QString &input, SourceKind kind,
                                   Deadline deadline) const {
    QString officeInput = input;
    SourceKind officeKind = kind;
    // Markdown, EPUB and FB2 become a standalone HTML page with pandoc. LibreOffice then reads
    // that page with the HTML filter instead of the original file.
    if (const std::optional<QString> reader = pandocReader(kind)) {
        officeInput = QStringLiteral("source-page.html");
        officeKind = SourceKind::Html;
        const QStringList arguments{QStringLiteral("--sandbox"),
                                    QStringLiteral("--from"),
                                    *reader,
                                    QStringLiteral("--to"),
                                    QStringLiteral("html5"),
                                    QStringLiteral("--standalone"),
                                    QStringLiteral("--self-contained"),
                                    QStringLiteral("--metadata"),
                                    QStringLiteral("pagetitle=-"),
                                    QStringLiteral("--output"),
                                    officeInput,
                                    input};
        if (std::optional<Converted> failed = runTool(m_tools.pandoc, arguments, dir, deadline)) {
            return std::move(*failed);
        }
    }
    // A private profile: concurrent conversions never share LibreOffice's user folder or lock.
    const QString profile =
        QUrl::fromLocalFile(dir + QStringLiteral("/profile")).toString(QUrl::FullyEncoded);
    // The profile path is passed as a fully encoded file URL, so a work folder with spaces or
    // other special characters survives.
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                          QStringLiteral("--norestore"), QStringLiteral("--nolockcheck")};
    arguments += officeArguments(officeKind);
    // The output folder is relative; the tool runs with `dir` as its working folder.
    arguments += {QStringLiteral("--outdir"), QStringLiteral("out"), officeInput};
    if (std::optional<Converted> failed = runTool(m_tools.soffice, arguments, dir, deadline)) {
        return std::move(*failed);
    }
    // LibreOffice names the result after the input's base name: "source.docx" gives
    // "out/source.pdf", and "source-page.html" gives "out/source-page.pdf".
    const QString result =
        dir + QStringLiteral("/out/") + QFileInfo(officeInput).completeBaseName() + QStringLiteral(".pdf");
    return readResult(result, QByteArrayLiteral("application/pdf"));
}

Converted DocumentConverter::toText(const QString &dir, const QString &input, Deadline deadline) const {
    // Writes the text as UTF-8 into `out.txt` beside the input.
    const QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), input,
                                QStringLiteral("out.txt")};
    if (std::optional<Converted> failed = runTool(m_tools.pdftotext, arguments, dir, deadline)) {
        return std::move(*failed);
    }
    QFile file(dir + QStringLiteral("/out.txt"));
    // An empty result would otherwise be refused by `readResult` as 422.
    if (file.exists() && file.size() == 0) {
        // A PDF of pictures only has no text: an empty text file is its honest result.
        return Converted{200, QByteArray(), QByteArrayLiteral("text/plain; charset=utf-8"), {}};
    }
    return readResult(file.fileName(), QByteArrayLiteral("text/plain; charset=utf-8"));
}

Converted DocumentConverter::toPageImages(const QString &dir, const QString &input, Deadline deadline) const {
    // Counted first: a document of thousands of pages is refused, not rendered until the time is up.
    const QStringList infoArguments{input};
    // Run directly, not through `runTool`. Apart from a time-out, any failure here ends in the
    // single 422 below.
    const ToolRun info = m_runner.run(m_tools.pdfinfo, infoArguments, dir, deadline);
    if (info.outcome == ToolRun::Outcome::TimedOut) {
        return failure(504,
                       "the conversion took longer than " + std::to_string(m_limits.time.count()) + " s");
    }
    // Looks for the "Pages: N" line anywhere in the tool's output.
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"), QRegularExpression::MultilineOption)
            .match(info.output);
    if (!info.succeeded() || !pages.hasMatch()) {
        return failure(422, "the PDF could not be read");
    }
    // With `maxPages` at 300, a 301-page PDF is refused before any page is rendered.
    const int pageCount = pages.captured(1).toInt();
    if (pageCount > m_limits.maxPages) {
        return failure(413, "the PDF has more than " + std::to_string(m_limits.maxPages) + " pages");
    }
    QDir(dir).mkdir(QStringLiteral("pages"));
    // Renders each page at `pageDpi` into files that start with "pages/page".
    const QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"),
                                QString::number(m_limits.pageDpi), input, QStringLiteral("pages/page")};
    if (std::optional<Converted> failed = runTool(m_tools.pdftoppm, arguments, dir, deadline)) {
        return std::move(*failed);
    }
    // pdftoppm numbers the files with as many digits as the last page has; order them by number.
    std::map<int, QString> files;
    // The map orders files by page number, so page 10 follows page 9 whatever the digit padding.
    const QRegularExpression numbered(QStringLiteral("^page-(\\d+)\\.png$"));
    for (const QString &name : QDir(dir + QStringLiteral("/pages")).entryList(QDir::Files)) {
        if (const QRegularExpressionMatch m = numbered.match(name); m.hasMatch()) {
            files.emplace(m.captured(1).toInt(), name);
        }
    }
    if (files.empty()) {
        return failure(422, "the PDF has no pages to render");
    }
    // Names are padded to the digits of the highest page: for 120 pages they run from
    // "page-001.png" to "page-120.png", so their names sort in page order.
    const int digits = int(QString::number(files.rbegin()->first).size());
    std::vector<ZipEntry> entries;
    qint64 total = 0;
    for (const auto &[number, name] : files) {
        QFile file(dir + QStringLiteral("/pages/") + name);
        // The size is added before the file is read, so the cap stops the loop before an image
        // that would pass it is loaded.
        total += file.size();
        if (total > m_limits.maxOutputBytes) {
            return failure(413, "the page images are larger than " + std::to_string(m_limits.maxOutputBytes) +
                                    " bytes");
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return failure(500, "a page image could not be read");
        }
        entries.push_back(ZipEntry{QStringLiteral("page-%1.png").arg(number, digits, 10, QLatin1Char('0')),
                                   file.readAll()});
    }
    // The archive is built in memory from all page images and sent as the whole answer.
    return Converted{200, storedZip(entries), QByteArrayLiteral("application/zip"), {}};
}

} // namespace tavrin::convert
