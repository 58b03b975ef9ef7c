// Pages per second and peak memory of reading a fetched page: HTML parse, metadata (meta tags,
// favicon, cover image), article text and article HTML. libxml2's own (HTML 4) tree parser over
// the same text is the baseline measured in the same run, so the ratios hold across machines;
// the application itself parses with Gumbo. Times are the thread's CPU time, so that other work on
// a shared machine does not count.
//
// Usage: bench_page_extraction [folder of *.html.gz pages] [rounds]
//        bench_page_extraction --dump <output folder> [folder of pages]
// The second form writes what is read from each page (the parsed tree serialised, and every
// metadata field) to one file per page, so that a change meant only for speed can be shown to
// leave every result as it was: dump before and after, and compare the folders.

#include "common/html/document.h"
#include "services/article_extraction.h"
#include "services/charset_decoding.h"
#include "services/page_metadata.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#ifndef TAVRIN_BENCH_PAGES_DIR
// Used when the build defines no page folder; a folder given on the command line replaces it.
#define TAVRIN_BENCH_PAGES_DIR ""
#endif

namespace {

// A page as loaded: `bytes` is the decompressed file and feeds the byte counts, `text` is the
// decoded string that every parser reads.
struct Page {
    QString name;
    QByteArray bytes;
    QString text;
};

// ru_maxrss is the highest resident size of the whole process so far, in kilobytes on Linux. It
// never goes down, which is why each set runs in its own child process.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gives an empty array if the file cannot be opened. Otherwise it reads 64 KiB chunks until gzread
// returns 0 at the end or a negative value on error, so a damaged file yields whatever came before
// the error.
QByteArray gunzip(const QString &path) {
    QByteArray out;
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (file == nullptr)
        return out;
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    gzclose(file);
    return out;
}

// Files are listed sorted by name, so the page order, and with it each run and each dump, is the
// same every time.
std::vector<Page> loadPages(const QString &folder) {
    std::vector<Page> pages;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.html.gz")}, QDir::Files, QDir::Name)) {
        Page page{name, gunzip(dir.filePath(name)), {}};
        page.text = tavrin::decodeResponseBody(QByteArray(), page.bytes);
        pages.push_back(std::move(page));
    }
    return pages;
}

// A news page of about `targetBytes` of UTF-8: head with meta tags, navigation and sidebar
// noise, an article of paragraphs with inline links, headings, lists, images and a table, scripts.
Page generatedPage(qsizetype targetBytes) {
    // `bytes` counts UTF-8 bytes, not QString characters, because the Cyrillic text takes two
    // bytes per letter and the target is a size in bytes.
    QString html;
    qsizetype bytes = 0;
    const auto add = [&html, &bytes](const QString &chunk) {
        html += chunk;
        bytes += chunk.toUtf8().size();
    };
    add(QStringLiteral(
        "<!DOCTYPE html><html lang=ru><head><meta charset=utf-8><title>Сгенерированная статья</title>"
        "<meta property=og:title content=\"Статья\"><meta name=description content=\"Описание\">"
        "<link rel=icon href=/favicon.ico><link rel=stylesheet href=/s.css>"
        "<script>window.dataLayer=[];function f(a,b){return a<b&&b>a;}</script></head><body>"
        "<header class=top><nav><ul>"));
    for (int i = 0; i < 150; ++i)
        add(QStringLiteral("<li class=menu-item><a href=\"/section/%1\">Раздел %1</a></li>").arg(i));
    add(QStringLiteral("</ul></nav></header><div class=layout><aside class=sidebar>"));
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral(
                "<div class=teaser><img src=\"/t/%1.jpg\" width=80 height=60><a href=\"/n/%1\">Новость "
                "%1</a></div>")
                .arg(i));
    add(QStringLiteral("</aside><main><article class=\"post post-full\"><h1 class=title>Заголовок</h1>"));
    // Paragraphs are added until the byte count reaches the target, so a page overshoots by up to
    // one paragraph with its extras, plus the footer. Every 12th paragraph gets a heading, every
    // 9th a figure, every 15th a list and table, and every 20th a script.
    for (int paragraph = 1; bytes < targetBytes; ++paragraph) {
        if (paragraph % 12 == 0)
            add(QStringLiteral("<h2 id=s%1>Подзаголовок %1</h2>").arg(paragraph));
        if (paragraph % 9 == 0)
            add(QStringLiteral(
                    "<figure><img src=\"img/p%1.jpg\" srcset=\"img/p%1@2x.jpg 2x\" width=640 "
                    "height=480 loading=lazy alt=\"Фото\"><figcaption>Подпись</figcaption></figure>")
                    .arg(paragraph));
        if (paragraph % 15 == 0) {
            add(QStringLiteral("<ul>"));
            for (int i = 0; i < 5; ++i)
                add(QStringLiteral("<li>Пункт списка номер %1 с <b>выделением</b></li>").arg(i));
            add(QStringLiteral("</ul><table border=1><tr><td>1</td><td>2</td></tr></table>"));
        }
        add(QStringLiteral(
                "<p style=\"margin:0\">Абзац %1. Съешь же ещё этих мягких французских булок, да "
                "выпей чаю. <a href=\"../related/%1.html\" class=inline>Ссылка на материал</a> и "
                "продолжение текста &mdash; с цитатой &laquo;в кавычках&raquo; и числом 1&nbsp;000. "
                "The quick brown fox jumps over the lazy dog.</p>\n")
                .arg(paragraph));
        // The script body holds markup-like text inside a string literal, so the page has script
        // content that looks like a paragraph.
        if (paragraph % 20 == 0)
            add(QStringLiteral("<script>track(%1, \"<p>not text</p>\");</script><!-- реклама -->")
                    .arg(paragraph));
    }
    add(QStringLiteral("</article></main></div><footer><p>© Сайт</p></footer></body></html>"));
    // The name gives the target in KiB, e.g. 2 * 1024 * 1024 / 1024 gives "generated-2048KB".
    return Page{QStringLiteral("generated-%1KB").arg(targetBytes / 1024), html.toUtf8(), html};
}

struct Timing {
    double seconds = 0;
    qint64 pages = 0;
    qint64 bytes = 0;
};

// Thread CPU time only advances while this thread runs, so time spent waiting on other processes
// is not counted.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts pages and bytes over all rounds, e.g. 5 pages and 5 rounds give pages = 25, so the rates
// in report() are per page processed.
Timing measure(const std::vector<Page> &pages, int rounds, const std::function<void(const Page &)> &work) {
    Timing timing;
    const double start = cpuSeconds();
    for (int round = 0; round < rounds; ++round) {
        for (const Page &page : pages) {
            work(page);
            ++timing.pages;
            timing.bytes += page.bytes.size();
        }
    }
    timing.seconds = cpuSeconds() - start;
    return timing;
}

// Converts to UTF-8 first, as the Gumbo and pipeline workers also do internally or explicitly.
// Recover mode lets malformed real pages still produce a tree, and errors and warnings are
// silenced so printing costs no time.
void libxml2Tree(const Page &page) {
    const QByteArray utf8 = page.text.toUtf8();
    htmlDocPtr doc =
        htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    xmlFreeDoc(doc);
}

// Gumbo alone, to tell its share from the input scan and the copy into our tree.
void gumboTree(const Page &page) {
    const QByteArray utf8 = page.text.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    // With max_errors at 0 Gumbo records no parse errors, so their bookkeeping is left out of its
    // share.
    options.max_errors = 0;
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size()));
    gumbo_destroy_output(&options, output);
}

void ourParse(const Page &page) {
    // The check on htmlElement() gives the parse a visible use and reports pages that produce no
    // html element at all.
    const tavrin::html::Document document = tavrin::html::Document::parse(page.text);
    if (document.htmlElement() == nullptr && !page.text.isEmpty())
        std::fprintf(stderr, "no html element in %s\n", qPrintable(page.name));
}

void parseAndText(const Page &page) {
    tavrin::html::Document document = tavrin::html::Document::parse(page.text);
    if (tavrin::extractArticleText(document).isEmpty() && !page.text.isEmpty())
        std::fprintf(stderr, "no text from %s\n", qPrintable(page.name));
}

void fullPipeline(const Page &page) {
    // A fixed base URL against which relative links and images in every page are resolved.
    static const QUrl base(QStringLiteral("https://example.com/news/2024/article.html"));
    const tavrin::PageMetadata metadata =
        tavrin::pageMetadataFromHtml(page.text, base, QStringLiteral("https://www.google.com"));
    if (metadata.fullText.isEmpty() && metadata.fullHtml.isEmpty())
        std::fprintf(stderr, "nothing extracted from %s\n", qPrintable(page.name));
}

void report(const char *set, const char *what, const Timing &timing, const Timing &baseline) {
    // The last column compares time per page with the baseline's time per page, e.g. 2 ms per page
    // against 1 ms gives 2.00x. The baseline row compares itself and shows 1.00x.
    std::printf("%-26s %-34s %9.1f pages/s %8.1f MB/s  %5.2fx baseline time\n", set, what,
                double(timing.pages) / timing.seconds, double(timing.bytes) / timing.seconds / 1e6,
                (timing.seconds / double(timing.pages)) / (baseline.seconds / double(baseline.pages)));
}

long currentRssKb() {
    long pages = 0;
    long resident = 0;
    // The second field of statm is the resident size in pages. It is multiplied by the page size
    // in KiB, e.g. 4096 / 1024 = 4. The function returns 0 if the file cannot be read or parsed.
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs in a child process of its own, so that each set's peak memory is its own.
void runSet(const char *set, const std::function<std::vector<Page>()> &load, int rounds) {
    // Output is flushed before fork so that text still buffered is not printed a second time by
    // the child.
    std::fflush(stdout);
    const pid_t child = fork();
    // The parent only waits for the child and ignores its exit status. All measuring happens in
    // the child.
    if (child != 0) {
        int status = 0;
        waitpid(child, &status, 0);
        return;
    }
    const std::vector<Page> pages = load();
    qint64 bytes = 0;
    qsizetype largest = 0;
    for (const Page &page : pages) {
        bytes += page.bytes.size();
        largest = std::max(largest, page.bytes.size());
    }
    std::printf("\n%s: %zu pages, %.1f MB, largest %.0f KB, %d rounds\n", set, pages.size(),
                double(bytes) / 1e6, double(largest) / 1024, rounds);
    // A set with no pages stops here, before the rate divisions, which would divide by zero pages.
    if (pages.empty())
        std::_Exit(0);
    // Resident size with the pages loaded, subtracted later so that the reported growth is the
    // pipeline's own.
    const long loaded = currentRssKb();
    measure(pages, 1, fullPipeline); // warm-up: first-use allocations and caches
    const Timing pipeline = measure(pages, rounds, fullPipeline);
    // The peak is read right after the pipeline runs and before the other workers, so only
    // loading, warm-up and the pipeline can have set it.
    const long peak = peakRssKb();
    const Timing baseline = measure(pages, rounds, libxml2Tree);
    report(set, "libxml2 tree parse (baseline)", baseline, baseline);
    report(set, "Gumbo bare parse", measure(pages, rounds, gumboTree), baseline);
    report(set, "Document::parse", measure(pages, rounds, ourParse), baseline);
    report(set, "parse + text", measure(pages, rounds, parseAndText), baseline);
    report(set, "parse + metadata + text + html", pipeline, baseline);
    std::printf("%-26s pipeline peak RSS %.1f MB, %.1f MB above the loaded pages\n", set, double(peak) / 1024,
                double(peak - loaded) / 1024);
    // _Exit skips stdio cleanup, so the child's buffered output must be flushed by hand or it
    // would be lost.
    std::fflush(stdout);
    std::_Exit(0);
}

// One file per page: the parsed tree, then each metadata field after a line naming it.
int dumpResults(const QString &outputFolder, const QString &pagesFolder) {
    // mkpath also succeeds when the folder already exists, so dumping twice into one folder
    // overwrites the files.
    if (!QDir().mkpath(outputFolder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(outputFolder));
        return 1;
    }
    static const QUrl base(QStringLiteral("https://example.com/news/2024/article.html"));
    const std::vector<Page> pages = loadPages(pagesFolder);
    for (const Page &page : pages) {
        QString out =
            QStringLiteral("== tree\n") + tavrin::html::Document::parse(page.text).root().innerHtml();
        const tavrin::PageMetadata metadata =
            tavrin::pageMetadataFromHtml(page.text, base, QStringLiteral("https://www.google.com"));
        const QMap<QString, QString> fields = metadata.toMap();
        // QMap iterates in key order, so the fields appear in the same order in every file and a
        // plain folder comparison works.
        for (auto field = fields.begin(); field != fields.end(); ++field)
            out += QStringLiteral("\n== ") + field.key() + u'\n' + field.value();
        QFile file(QDir(outputFolder).filePath(page.name + QStringLiteral(".txt")));
        // The first failed open or write stops the dump with status 1. Files written before it
        // stay in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    std::printf("%zu pages written to %s\n", pages.size(), qPrintable(outputFolder));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // The dump form needs an output folder. A lone "--dump" falls through and is taken as the page
    // folder of the benchmark form.
    if (argc > 2 && std::strcmp(argv[1], "--dump") == 0)
        return dumpResults(QString::fromLocal8Bit(argv[2]), argc > 3
                                                                ? QString::fromLocal8Bit(argv[3])
                                                                : QStringLiteral(TAVRIN_BENCH_PAGES_DIR));
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVRIN_BENCH_PAGES_DIR);
    // A non-numeric or non-positive rounds argument, which atoi turns into 0 or less, becomes 1.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // The three sets run one after another, each in its own child, so their peak memory figures
    // are separate.
    runSet(
        "real pages", [&folder] { return loadPages(folder); }, rounds);
    runSet(
        "generated 100 KB-2 MB",
        [] {
            std::vector<Page> pages;
            // Five generated sizes from 100 KiB to 2 MiB, built inside the child, so their memory
            // counts only toward this set.
            for (const qsizetype size : {100 * 1024, 250 * 1024, 500 * 1024, 1024 * 1024, 2 * 1024 * 1024})
                pages.push_back(generatedPage(size));
            return pages;
        },
        rounds);
    runSet(
        "generated 2 MB only", [] { return std::vector<Page>{generatedPage(2 * 1024 * 1024)}; }, rounds);
    return 0;
}
