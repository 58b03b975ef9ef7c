// Attachments: a 20 MB file uploaded to and downloaded from the local backend, against copying
// the same file on disk (the baseline, measured in the same run); and a 300-page PDF opened from
// bytes in memory with page 1 and page 100 drawn at a phone-portrait width, as the viewer does
// when it opens and after a jump.
//
// Needs the local backend: TAVRIN_BACKEND_ENV names its env file
// (scripts/local-backend.sh start <dir> writes <dir>/backend.env).

#include "content/core/pdf_page_item.h"
#include "data/attachments/attachment_repository.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// 20 MiB is 20,971,520 bytes, a multiple of 4, so filling content.size() / 4 32-bit words covers
// every byte.
constexpr qint64 kFileBytes = qint64(20) * 1024 * 1024;
constexpr int kRuns = 3;
constexpr int kPages = 300;

// Unlike the shared helper, this median has no guard for an empty set; each call here passes kRuns
// values, so with 3 it returns the middle one, index 1.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// For example, 20 MiB in 500 ms gives 20 / 0.5 = 40 MB/s; a zero or negative time gives 0 rather
// than dividing by zero.
double mbPerSecond(qint64 bytes, double ms) {
    return ms > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (ms / 1000.0) : 0;
}

// A book-like PDF: every page holds a heading and some 40 lines of text.
QByteArray makePdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 150 dpi an A4 page is about 1754 device units tall, so the 40 lines drawn at y = 160 +
    // line * 36 end at 1564 and stay on the page.
    writer.setResolution(150);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        // A new page is started before every page except the first, so the document ends with
        // exactly `pages` pages.
        if (page > 1) {
            writer.newPage();
        }
        painter.drawText(QPointF(80, 100), QStringLiteral("Глава %1").arg(page));
        for (int line = 0; line < 40; ++line) {
            painter.drawText(
                QPointF(80, 160 + line * 36),
                QStringLiteral("Строка %1 страницы %2: съешь же ещё этих мягких французских булок.")
                    .arg(line + 1)
                    .arg(page));
        }
    }
    // Ending the painter completes the PDF in `bytes`; without it the buffer would not hold a
    // finished document when it is returned.
    painter.end();
    return bytes;
}

// Opening the bytes and drawing one page at 1080 device pixels wide; milliseconds.
double showPageMs(const QByteArray &bytes, int page) {
    QElapsedTimer timer;
    timer.start();
    // A fresh buffer and document on every call mean each timing includes loading the whole file,
    // as a viewer that has just opened it does.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Pages are zero-based here. 1080 x 1528 is close to A4's height-to-width ratio of about
    // 1.414.
    const QImage image = renderPdfPage(document, page - 1, QSize(1080, 1528));
    const double ms = timer.nsecsElapsed() / 1e6;
    if (image.isNull()) {
        std::fprintf(stderr, "page %d did not render\n", page);
        // This exits the process directly, without passing through main's catch.
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    try {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        auto account = TestAccount::create(backend, QStringLiteral("attach-bench"));
        const std::vector<std::string> cards =
            account->insertCards(nlohmann::ordered_json::array({cardRow(0, "bench")}));
        BackendClient &client = account->client();
        // The repository gets its own storage object; the separate `storage` below does the raw
        // uploads.
        const AttachmentRepository repository(client, AttachmentStorage(client));
        const AttachmentStorage storage(client);

        QTemporaryDir dir;
        QByteArray content(kFileBytes, Qt::Uninitialized);
        // The fixed seed 7 makes the content the same in every run and on every machine.
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
        const QString source = dir.filePath(QStringLiteral("source.bin"));
        {
            QFile file(source);
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }

        std::vector<double> copyMs, uploadMs, downloadMs;
        for (int run = 0; run < kRuns; ++run) {
            const QString copy = dir.filePath(QStringLiteral("copy-%1.bin").arg(run));
            QElapsedTimer timer;
            timer.start();
            // The copy's result is not checked here; a short or missing copy is caught by the size
            // check on the read-back.
            QFile::copy(source, copy);
            { // a copy counts once its bytes are read back, as a download's are in memory
                QFile file(copy);
                file.open(QIODevice::ReadOnly);
                if (file.readAll().size() != kFileBytes) {
                    throw std::runtime_error("the copy is short");
                }
            }
            copyMs.push_back(timer.nsecsElapsed() / 1e6);
            // Each run's copy is removed, so the next run writes a new file rather than finding an
            // old one.
            QFile::remove(copy);

            // The upload time covers both storing the bytes and adding the attachment row that
            // points to them.
            timer.restart();
            const auto uploaded = runToEnd(storage.uploadAttachmentFile(
                content, QStringLiteral("application/octet-stream"), QStringLiteral("bench.bin")));
            if (!uploaded.value) {
                throw std::runtime_error("upload failed: " + uploaded.error);
            }
            const auto row = runToEnd(repository.addUploadedAttachment(cards.front(), *uploaded.value));
            if (!row.value) {
                throw std::runtime_error("row failed: " + row.error);
            }
            uploadMs.push_back(timer.nsecsElapsed() / 1e6);

            timer.restart();
            // The download uses the path from the new row and must return exactly kFileBytes, or
            // the run throws.
            const auto downloaded = runToEnd(repository.downloadAttachment(row.value->path));
            if (!downloaded.value || downloaded.value->size() != kFileBytes) {
                throw std::runtime_error("download failed: " + downloaded.error);
            }
            downloadMs.push_back(timer.nsecsElapsed() / 1e6);
            // Listing and deleting come after the download's time is taken, so they are not
            // measured. The deletion removes this run's attachment before the next run.
            runToEnd(repository.fetchAttachments(cards.front()));
            runTask(repository.deleteAttachment(*row.value));
        }
        const double copy = median(copyMs), up = median(uploadMs), down = median(downloadMs);
        std::printf("20 MB file, median of %d runs\n", kRuns);
        std::printf("  copy on disk (baseline): %8.1f ms  %7.1f MB/s\n", copy, mbPerSecond(kFileBytes, copy));
        std::printf("  upload + row:            %8.1f ms  %7.1f MB/s  (%.1fx the copy)\n", up,
                    mbPerSecond(kFileBytes, up), up / copy);
        std::printf("  download (signed URL):   %8.1f ms  %7.1f MB/s  (%.1fx the copy)\n", down,
                    mbPerSecond(kFileBytes, down), down / copy);

        // This timer measures only making the PDF, not opening or drawing it.
        QElapsedTimer made;
        made.start();
        const QByteArray pdf = makePdf(kPages);
        std::printf("%d-page PDF: %.1f MB, written in %.0f ms\n", kPages, pdf.size() / (1024.0 * 1024.0),
                    made.nsecsElapsed() / 1e6);
        std::vector<double> first, hundredth;
        // Page 1 and page 100 alternate within each run, and each measurement opens the document
        // from its bytes again.
        for (int run = 0; run < kRuns; ++run) {
            first.push_back(showPageMs(pdf, 1));
            hundredth.push_back(showPageMs(pdf, 100));
        }
        std::printf("  open + draw page 1 (1080 px wide):   %6.1f ms (median of %d)\n", median(first), kRuns);
        std::printf("  open + draw page 100 (1080 px wide): %6.1f ms (median of %d)\n", median(hundredth),
                    kRuns);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
