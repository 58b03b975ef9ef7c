// The local AI service's answer time for a 100,000-character article, for each of the three
// prompts: the engine alone (its caches dropped before each run), then the whole request through
// the service for the 6,000 characters the application sends, the refusal of larger prompts
// (100,000 and 4 million characters), eight requests at once against one after another, and the
// resident memory afterwards. Baseline measured in the same run: cutting the text into sentences
// and stemming every word (the pass each prompt starts with).
//
// Usage: bench_ai_engine [folder of article texts] [runs]

#include "ai_service.h"
#include "extractive_engine.h"
#include "services/ai/ai_prompts.h"
#include "text_analysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace tavrin;
using namespace tavrin::ai;

namespace {

constexpr qsizetype kArticleLength = 100000;

// The real article texts one after another, as often as needed, cut at a paragraph to 100,000
// characters.
QString buildArticle(const QString &folder) {
    QStringList texts;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            texts.append(QString::fromUtf8(file.readAll()));
        }
    }
    if (texts.isEmpty()) {
        std::fprintf(stderr, "no article texts in %s\n", qPrintable(folder));
        std::exit(2);
    }
    QString article;
    for (qsizetype i = 0; article.size() < kArticleLength; ++i) {
        article += texts[i % texts.size()] + QStringLiteral("\n\n");
    }
    article.truncate(kArticleLength);
    const qsizetype paragraph = article.lastIndexOf(QStringLiteral("\n\n"));
    if (paragraph > kArticleLength - 2000) {
        article.truncate(paragraph);
    }
    return article;
}

double medianMs(int runs, const std::function<void()> &work) {
    work(); // warm-up: page faults, allocator, the stemmers' own tables
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QByteArray requestBody(const QString &prompt) {
    server::Json body = {{"model", "qwen2.5:1.5b"}, {"prompt", prompt.toStdString()}, {"stream", false}};
    return QByteArray::fromStdString(body.dump());
}

long residentKb() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void report(const char *what, double ms, double baseline) {
    std::printf("%-44s %9.2f ms   %5.2fx baseline\n", what, ms, baseline > 0 ? ms / baseline : 0.0);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVRIN_AI_BENCH_TEXTS);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const QString article = buildArticle(folder);
    const QString question = QStringLiteral("Как фудблогеры готовят ужин и что нашли учёные на Европе?");
    std::printf("article: %lld characters, %lld UTF-8 bytes; median of %d runs\n", qlonglong(article.size()),
                qlonglong(article.toUtf8().size()), runs);

    const double baseline = medianMs(runs, [&] {
        Stemmer stemmer;
        const AnalysedText text = analyseText(article, stemmer);
        if (text.sentences.empty()) {
            std::abort();
        }
    });
    report("baseline: sentences and stems", baseline, baseline);

    QString sample;
    // One engine for all runs, as the service keeps them; its caches are dropped between runs.
    ExtractiveEngine engine;
    const auto fresh = [&engine]() -> ExtractiveEngine & {
        engine.forgetCaches();
        return engine;
    };
    report("engine: summary", medianMs(runs, [&] { sample = fresh().summarize(article); }), baseline);
    report("engine: tags", medianMs(runs, [&] { sample = fresh().suggestTags(article, {}).join(u','); }),
           baseline);
    report("engine: answer", medianMs(runs, [&] { sample = fresh().answer(article, question); }), baseline);

    // The service's own settings: its default body limit refuses a large prompt from its size.
    AiServiceSettings settings{QString(48, u'a'), {QStringLiteral("qwen2.5:1.5b")}};
    AiService service(settings);
    const auto makeRequest = [](const QString &prompt) {
        server::HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/api/generate");
        request.headers.emplace_back("authorization", "Bearer " + QByteArray(48, 'a'));
        request.body = requestBody(prompt);
        return request;
    };
    const auto viaService = [&](const QString &prompt, int expected) {
        const server::HttpRequest request = makeRequest(prompt);
        return medianMs(runs, [&] {
            const server::HttpReply reply = QCoro::waitFor(service.handle(request));
            if (reply.status != expected) {
                std::fprintf(stderr, "service answered %d: %s\n", reply.status, reply.body.constData());
                std::exit(1);
            }
        });
    };
    // The prompt builders clip; a prompt with the whole text behind the head is refused early.
    const QString summaryHead = buildSummaryPrompt(QString());
    const QString tagsHead = buildTagsPrompt(QString(), {QStringLiteral("природа")});
    const QString askHead = buildAskPrompt(QString(), question);
    report("service, refused: summary, 100k", viaService(summaryHead + article, 413), baseline);
    report("service, refused: question, 100k", viaService(askHead + article, 413), baseline);
    QString huge;
    while (huge.size() < 4 * 1024 * 1024) {
        huge += article;
    }
    report("service, refused: summary, 4M characters", viaService(summaryHead + huge, 413), baseline);
    huge.clear();
    report("service, as the app sends it: summary, 6k", viaService(buildSummaryPrompt(article), 200),
           baseline);
    report("service, as the app sends it: tags, 6k",
           viaService(buildTagsPrompt(article, {QStringLiteral("природа")}), 200), baseline);
    report("service, as the app sends it: question, 6k", viaService(buildAskPrompt(article, question), 200),
           baseline);

    // Eight requests at once against the same eight one after another.
    constexpr int kBatch = 8;
    std::vector<server::HttpRequest> batch;
    for (int i = 0; i < kBatch; ++i) {
        batch.push_back(makeRequest(i % 2 ? buildTagsPrompt(article.mid(i * 4000), {})
                                          : buildAskPrompt(article.mid(i * 4000), question)));
    }
    const auto together = [&]() -> QCoro::Task<> {
        std::vector<QCoro::Task<server::HttpReply>> tasks;
        for (const server::HttpRequest &request : batch) {
            tasks.push_back(service.handle(request));
        }
        for (auto &task : tasks) {
            co_await std::move(task);
        }
    };
    QCoro::waitFor(together()); // every worker makes its engine once
    QElapsedTimer timer;
    timer.start();
    for (const server::HttpRequest &request : batch) {
        QCoro::waitFor(service.handle(request));
    }
    const double oneByOne = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    QCoro::waitFor(together());
    const double atOnce = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%d requests one after another %9.2f ms, at once %9.2f ms (%.2fx faster, %d workers)\n",
                kBatch, oneByOne, atOnce, oneByOne / std::max(0.001, atOnce), settings.workers);
    // A short question sent right behind a long tags request: with one thread it waited for it.
    const server::HttpRequest longRequest = makeRequest(buildTagsPrompt(article.mid(50000), {}));
    const server::HttpRequest shortRequest =
        makeRequest(buildAskPrompt(QStringLiteral("Короткий текст о кухне."), QStringLiteral("О кухне?")));
    const auto shortBehindLong = [&]() -> QCoro::Task<std::pair<double, double>> {
        QElapsedTimer clock;
        clock.start();
        QCoro::Task<server::HttpReply> longTask = service.handle(longRequest);
        QCoro::Task<server::HttpReply> shortTask = service.handle(shortRequest);
        co_await std::move(shortTask);
        const double shortMs = double(clock.nsecsElapsed()) / 1e6;
        co_await std::move(longTask);
        const double longMs = double(clock.nsecsElapsed()) / 1e6;
        co_return std::pair{shortMs, longMs};
    };
    const auto [shortMs, longMs] = QCoro::waitFor(shortBehindLong());
    std::printf(
        "a short question behind a long tags request: answered after %.2f ms, the long one after %.2f ms\n",
        shortMs, longMs);
    std::printf("resident memory after all requests: %ld kB (peak %ld kB)\n", residentKb(), peakKb());
    return 0;
}
