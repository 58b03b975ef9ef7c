// Saving a card from an address: a loopback page of about 500 KB is fetched as the editor does
// when the address is submitted, the card is built and added through the card list (insert and
// read-back on the local backend), and the archive is fetched and stored in the background. It
// reports the time from submitting the address to the card shown first in the list, and to its
// archive stored. The baseline, measured in the same run, is one bare GET of the same page, so
// the ratios show what extraction and the backend add to the network.
//
// Needs the local backend: TAVRIN_BACKEND_ENV names its env file
// (scripts/local-backend.sh start <dir> writes <dir>/backend.env).

#include "cards/core/card_archive.h"
#include "cards/core/card_editor_form.h"
#include "content/settings/archive_on_save_provider.h"
#include "data/data_providers.h"
#include "platform/preferences.h"
#include "services/page_fetcher.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavrin;
using namespace tavrin::test;

namespace {

constexpr int kRuns = 7;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An article page of about `bytes` bytes: meta tags, then paragraphs of Russian text.
QByteArray articlePage(qsizetype bytes) {
    QByteArray page = QByteArrayLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Большая статья</title>"
        "<meta property=\"og:description\" content=\"Описание большой статьи\">"
        "<meta property=\"og:type\" content=\"article\"></head><body><nav><a href=\"/\">Главная</a></nav>"
        "<article><h1>Большая статья</h1>");
    const QByteArray paragraph =
        QStringLiteral(
            "<p>Абзац о карточках, коллекциях и архиве страниц: текст достаточно длинный, чтобы "
            "извлечение статьи работало так же, как на настоящих сайтах с длинными материалами.</p>")
            .toUtf8();
    while (page.size() < bytes) {
        page += paragraph;
    }
    page += QByteArrayLiteral("</article><footer>Подвал</footer></body></html>");
    return page;
}

double bareGetMs(const QUrl &url) {
    QNetworkAccessManager network;
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    reply->deleteLater();
    return ms;
}

QCoro::Task<Card> submitAndSave(QString address, CardListNotifier *list) {
    const PageFetcher fetcher;
    const PageMetadata page = co_await fetcher.fetchPageMetadata(address);
    CardEditorForm form;
    form.link = address;
    form = applyPageMetadata(form, page, address);
    const std::optional<Card> stored = co_await list->addCardAsync(buildNewCard(form, DateTime::nowLocal()),
                                                                   CardListNotifier::FailureReport::Throw);
    co_return *stored;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    try {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        auto account = TestAccount::create(backend, QStringLiteral("bench-save"));
        DataProviders data(account->client());
        QTemporaryDir dir;
        Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
        ArchiveOnSaveProvider archiveOnSave(preferences);
        LoopbackHttpServer pages;
        const QByteArray body = articlePage(500 * 1024);
        pages.setRoute("/big", ScriptedResponse::page(body));

        QElapsedTimer archiveClock;
        std::string archivedId;
        double archivedAtMs = -1;
        installArchiveAfterSave(data.cardList(), data.cardRepository(), archiveOnSave, {},
                                [&](const Card &card) {
                                    archivedId = card.id;
                                    archivedAtMs = static_cast<double>(archiveClock.nsecsElapsed()) / 1e6;
                                });
        if (!runTask(data.cardList().loadCardsAsync()).empty()) {
            throw std::runtime_error("the card list did not load");
        }

        std::vector<double> baseline;
        std::vector<double> shown;
        std::vector<double> archived;
        for (int run = 0; run < kRuns; ++run) {
            const QString address =
                pages.url(QStringLiteral("/big")).toString() + QStringLiteral("?run=") + QString::number(run);
            baseline.push_back(bareGetMs(QUrl(address)));
            archivedId.clear();
            archiveClock.start();
            const auto saved = runToEnd(submitAndSave(address, &data.cardList()));
            if (!saved.value) {
                throw std::runtime_error("save failed: " + saved.error);
            }
            const double shownMs = static_cast<double>(archiveClock.nsecsElapsed()) / 1e6;
            if (data.cardList().cards().front().id != saved.value->id) {
                throw std::runtime_error("the saved card is not first in the list");
            }
            if (!waitFor([&] { return archivedId == saved.value->id; }, std::chrono::seconds(30))) {
                throw std::runtime_error("the archive was not stored");
            }
            shown.push_back(shownMs);
            archived.push_back(archivedAtMs);
        }
        const double base = median(baseline);
        std::printf("page size: %lld bytes, runs: %d\n", static_cast<long long>(body.size()), kRuns);
        std::printf("baseline, bare GET of the page:        %8.1f ms\n", base);
        std::printf("address submitted -> card first in list: %8.1f ms (%.1fx baseline)\n", median(shown),
                    median(shown) / base);
        std::printf("address submitted -> archive stored:     %8.1f ms (%.1fx baseline)\n", median(archived),
                    median(archived) / base);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_card_save: %s\n", error.what());
        return 1;
    }
}
