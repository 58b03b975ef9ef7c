// The local AI service's answer time for a 100,000-character article, for each of the three
// prompts: the engine alone (a fresh engine each run, so no stem is cached) and the whole request
// through the service (JSON in and out, the prompt read back, a long-lived engine). Also the same
// for the 6,000 characters the application actually sends. Baseline measured in the same run:
// cutting the text into sentences and stemming every word (the pass each prompt starts with).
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
    report("engine: summary", medianMs(runs, [&] { sample = ExtractiveEngine().summarize(article); }), baseline);
    report("engine: tags", medianMs(runs, [&] { sample = ExtractiveEngine().suggestTags(article, {}).join(u','); }),
           baseline);
    report("engine: answer", medianMs(runs, [&] { sample = ExtractiveEngine().answer(article, question); }),
           baseline);

    AiService service(AiServiceSettings{QString(48, u'a'), {QStringLiteral("qwen2.5:1.5b")}, 16 * 1024 * 1024});
    const auto viaService = [&](const QString &prompt) {
        server::HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/api/generate");
        request.headers.emplace_back("authorization", "Bearer " + QByteArray(48, 'a'));
        request.body = requestBody(prompt);
        return medianMs(runs, [&] {
            const server::HttpReply reply = service.handle(request);
            if (reply.status != 200) {
                std::fprintf(stderr, "service answered %d: %s\n", reply.status, reply.body.constData());
                std::exit(1);
            }
        });
    };
    // The prompt builders clip; the service is also asked with the whole text behind the head.
    const QString summaryHead = buildSummaryPrompt(QString());
    const QString tagsHead = buildTagsPrompt(QString(), {QStringLiteral("природа")});
    const QString askHead = buildAskPrompt(QString(), question);
    report("service, whole request: summary, 100k", viaService(summaryHead + article), baseline);
    report("service, whole request: tags, 100k", viaService(tagsHead + article), baseline);
    report("service, whole request: question, 100k", viaService(askHead + article), baseline);
    report("service, as the app sends it: summary, 6k", viaService(buildSummaryPrompt(article)), baseline);
    report("service, as the app sends it: tags, 6k",
           viaService(buildTagsPrompt(article, {QStringLiteral("природа")})), baseline);
    report("service, as the app sends it: question, 6k", viaService(buildAskPrompt(article, question)), baseline);
    return 0;
}
