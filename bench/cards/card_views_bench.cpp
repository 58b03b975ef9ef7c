// The card views under load: an account of 10,000 cards on the local backend, all of them loaded
// into the card list, then the list and the masonry layouts flung from top to bottom. Reports the
// frame times (against a plain list of one-line rows of the same length, measured in the same
// run) and the resident memory. With --shots <folder> it instead saves the four layouts in the
// light and the dark theme with a smaller, varied account.
//
// Run under a display (xvfb-run -a -s '-screen 0 1280x900x24') with TAVRIN_BACKEND_ENV naming
// the local backend's env file.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/router/router.h"
#include "app/theme/theme_notifiers.h"
#include "backend_test_support.h"
#include "bench_helpers.h"
#include "common/image_cache_factory.h"
#include "common/relative_time.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_providers.h"
#include "data/data_providers.h"
#include "data/selection/card_selection_notifier.h"
#include "models/date_time.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <vector>

using Json = nlohmann::ordered_json;
using namespace tavrin;
using tavrin::bench::findByName;
using tavrin::bench::residentMiB;
using tavrin::bench::waitMs;
using tavrin::bench::waitUntil;

namespace {

// Encodes the image as PNG into an in-memory byte array through a QBuffer, so the loopback server
// can send the bytes as a response body without touching the disk.
QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Covers: landscape pictures of gradients and shapes; favicons: small coloured letters.
QByteArray coverImage(int n) {
    // Covers are 1200 x 750; n changes only the colours, so the eight covers that main serves
    // differ in hue but share the same layout of shapes.
    QImage image(1200, 750, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 1200, 750);
    // The hue steps by 47 degrees per cover and the end colour sits 120 degrees further on: n = 3
    // gives 141 at the top-left corner and 261 at the bottom-right.
    gradient.setColorAt(0, QColor::fromHsv((n * 47) % 360, 140, 220));
    gradient.setColorAt(1, QColor::fromHsv((n * 47 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    // Six translucent circles, each 15 steps more opaque and 8 px smaller than the one before: the
    // first is at (150, 200) with radius 90 and alpha 40, the sixth at (1000, 500) with radius 50
    // and alpha 115.
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor(255, 255, 255, 40 + i * 15));
        painter.drawEllipse(QPointF(150 + i * 170, 200 + (i % 3) * 150), 90 - i * 8, 90 - i * 8);
    }
    return png(image);
}

QByteArray faviconImage(int n) {
    // The canvas is cleared to transparent first so the corners outside the rounded square stay
    // see-through.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hue steps by 71 degrees per favicon, so n = 0 to 5 give 0, 71, 142, 213, 284 and 355.
    painter.setBrush(QColor::fromHsv((n * 71) % 360, 200, 200));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 64, 64), 14, 14);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    // The letter is 'A' + n, so the six favicon routes registered in main show A to F.
    painter.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QString(QChar(u'A' + n)));
    return png(image);
}

// Picked by i % 10 in variedRow, mixing Cyrillic and Latin titles of different lengths.
const char *const kTitles[] = {
    "Как устроен сборщик мусора в V8",
    "Qt Quick: производительность списков и делегатов",
    "Рецепт хлеба на закваске",
    "A practical guide to C++20 coroutines",
    "Почему PostgreSQL выбирает этот план",
    "Design tokens and Material 3 colour roles",
    "Путешествие по Алтаю: маршрут на неделю",
    "Understanding row-level security",
    "Лучшие практики ревью кода",
    "The art of small commits",
};
// Picked by i % 8; entries 1 and 5 are empty, so a quarter of the varied cards have no
// description.
const char *const kDescriptions[] = {
    "Подробный разбор поколений, барьеров записи и того, как всё это влияет на паузы.",
    "",
    "Мука, вода, соль и терпение. Пошагово, с фотографиями каждого этапа и советами.",
    "From the promise type to symmetric transfer, with examples that compile.",
    "EXPLAIN ANALYZE, статистика, индексы и типичные ловушки планировщика.",
    "",
    "Горные озёра, перевалы и ночёвки у костра.",
    "Policies, roles and the pitfalls of security definer functions.",
};
// Picked by i % 7; empty strings only pad each set to three and are skipped when the tags are
// built, so the sixth set yields no tags at all.
const char *const kTagSets[][3] = {
    {"qt", "qml", "ui"}, {"рецепты", "", ""}, {"c++", "coroutines", ""},  {"postgres", "sql", "базы"},
    {"дизайн", "", ""},  {"", "", ""},        {"путешествия", "горы", ""}};

Json variedRow(int i, const std::string &userId, const QUrl &images) {
    const int k = i % 10;
    // created_at lies (i * 37 + 3) minutes before now: i = 0 gives 3 minutes, i = 39 gives 1446
    // minutes, so the relative times run from minutes to about a day.
    Json row{
        {"user_id", userId},
        {"title", kTitles[k]},
        {"url", "https://" + std::string(i % 4 == 0 ? "www." : "") + "site" + std::to_string(i % 6) +
                    ".example/articles/" + std::to_string(i)},
        {"created_at", formatDateTime(DateTime::fromMillisecondsSinceEpoch(
                           DateTime::nowUtc().millisecondsSinceEpoch() - (i * 37LL + 3) * 60'000, true))},
        {"is_favorite", i % 4 == 1},
        {"description", kDescriptions[i % 8]}};
    // Tags come from the chosen set with the empty padding strings dropped.
    Json tags = Json::array();
    for (const char *tag : kTagSets[i % 7]) {
        if (*tag) {
            tags.push_back(tag);
        }
    }
    // Rows with i % 9 == 4 (4, 13, 22, 31) get three extra tags, up to six in all.
    if (i % 9 == 4) {
        for (const char *extra : {"чтение", "позже", "важное"}) {
            tags.push_back(extra);
        }
    }
    row["tags"] = tags;
    // One row in three (i % 3 == 2) has no cover; the index i % 8 stays within the eight cover
    // routes that main registers.
    if (i % 3 != 2) {
        row["cover_image_url"] =
            images.resolved(QUrl(QStringLiteral("/cover/%1.png").arg(i % 8))).toString().toStdString();
    }
    // Rows with i % 5 == 3 have no favicon; the index i % 6 stays within the six favicon routes.
    if (i % 5 != 3) {
        row["favicon_url"] =
            images.resolved(QUrl(QStringLiteral("/fav/%1.png").arg(i % 6))).toString().toStdString();
    }
    // Every sixth row becomes a note with an empty URL and no cover; when i % 12 == 11 as well
    // (11, 23, 35) its title and description are empty too. The cover set above is erased here, so
    // notes never carry one.
    if (i % 6 == 5) {
        row["type"] = "note";
        row["url"] = "";
        row["title"] = i % 12 == 11 ? "" : "Мысли о проекте";
        row["description"] = i % 12 == 11 ? ""
                                          : "Не забыть: переписать раскладку плиток, проверить тёмную тему и "
                                            "добавить тесты на перестановку карточек.";
        row.erase("cover_image_url");
    }
    // Rows 7, 18 and 29 carry a 404 status.
    if (i % 11 == 7) {
        row["http_status"] = 404;
    }
    return row;
}

// A uniform row for the load account: one of 50 hosts, a description on odd i, two tags when i % 3
// == 0, and a created_at one second earlier per index counted back from a fixed instant, so
// created_at strictly decreases as i grows.
Json plainRow(int i, const std::string &userId) {
    return Json{{"user_id", userId},
                {"title", "Карточка " + std::to_string(i)},
                {"url", "https://site" + std::to_string(i % 50) + ".example/" + std::to_string(i)},
                {"description", i % 2 ? "Короткое описание карточки для проверки высоты плиток." : ""},
                {"tags", i % 3 == 0 ? Json::array({"qt", "bench"}) : Json::array()},
                {"created_at",
                 formatDateTime(DateTime::fromMillisecondsSinceEpoch(1'704'067'200'000 - i * 1000LL, true))}};
}

// Sends the rows in batches of 500, each awaited before the next: 10,000 rows make 20 requests and
// 1,201 rows make three (500, 500, 201). Only the ids are selected back. A failed batch ends the
// process, leaving the earlier batches in the table.
void insertRows(BackendClient &client, const Json &rows) {
    for (std::size_t start = 0; start < rows.size(); start += 500) {
        Json batch = Json::array();
        for (std::size_t i = start; i < std::min(rows.size(), start + 500); ++i) {
            batch.push_back(rows[i]);
        }
        const auto inserted = test::runToEnd(client.from(QStringLiteral("bookmarks"))
                                                 .insert(batch, true)
                                                 .select(QStringLiteral("id"))
                                                 .execute());
        if (!inserted.value) {
            qFatal("insert: %s", inserted.error.c_str());
        }
    }
}

// Initializes the client and signs up a fresh address; the returned user id becomes the user_id of
// every seeded row. A sign-up that succeeds without a session also ends the process.
std::string signUp(BackendClient &client) {
    const std::string initialized = test::runTask(client.initialize());
    if (!initialized.empty()) {
        qFatal("initialize: %s", initialized.c_str());
    }
    const auto signedUp = test::runToEnd(client.auth().signUp(
        test::uniqueEmail(QStringLiteral("bench-cards")), QStringLiteral("secret-pass-1")));
    if (!signedUp.value || !signedUp.value->session) {
        qFatal("sign-up: %s", signedUp.error.c_str());
    }
    return signedUp.value->session->user.id.toStdString();
}

// One fling's results; frames counts the recorded frame intervals and over16 those longer than one
// 60 Hz frame (1000 / 60 ≈ 16.67 ms).
struct FrameStats {
    bench::Spread frame;   // from one frame to the next
    bench::Spread scroll;  // moving the view by one step: layout and the items it makes or reuses
    bench::Spread drawing; // scene sync, rendering and swap (software GL under Xvfb)
    int over16 = 0;
    int frames = 0;
};

// Scrolls `flickable` from its top to its end, `step` pixels per frame, and times the frames.
// The render loop is the basic one (see main), so every phase runs on this thread. `layout`, when
// given, is laid out right after each step instead of at the next polish, so that its work is
// timed with the step.
FrameStats fling(QQuickWindow *window, QObject *flickable, QObject *layout, double step, int maxFrames) {
    std::vector<double> frames;
    std::vector<double> scroll;
    std::vector<double> drawing;
    QElapsedTimer clock;
    clock.start();
    // Both stamps start at -1 so the first swap, which has no previous frame and no drawing start,
    // records no interval.
    qint64 last = -1;
    qint64 drawStart = -1;
    bool done = false;
    // A direct connection stamps the end of animation on the emitting thread as it happens; with
    // the basic render loop that is the start of sync, render and swap.
    const auto animated = QObject::connect(
        window, &QQuickWindow::afterAnimating, window, [&] { drawStart = clock.nsecsElapsed(); },
        Qt::DirectConnection);
    // Each swapped frame records its intervals, checks for the end, moves the view one step and
    // asks for the next frame, so the fling drives itself frame by frame.
    const auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && drawStart >= 0) {
            frames.push_back((now - last) / 1e6);
            drawing.push_back((now - drawStart) / 1e6);
        }
        last = now;
        const double y = flickable->property("contentY").toDouble();
        // The largest contentY the view can reach: with originY 0, contentHeight 90,000 and height
        // 900 it is 89,100.
        const double end = flickable->property("originY").toDouble() +
                           flickable->property("contentHeight").toDouble() -
                           flickable->property("height").toDouble();
        // Stops at the bottom or once maxFrames intervals are recorded; no further update is
        // requested, so the window idles and waitUntil sees done.
        if (y >= end || static_cast<int>(frames.size()) >= maxFrames) {
            done = true;
            return;
        }
        const qint64 before = clock.nsecsElapsed();
        // The step is clamped so the last one lands exactly on the end, which the next swap then
        // detects: y 89,080 with step 40 and end 89,100 moves to 89,100.
        flickable->setProperty("contentY", std::min(end, y + step));
        if (layout) {
            // Forcing the layout here puts its work inside the scroll interval measured around
            // this step instead of in the next frame's drawing phase.
            QMetaObject::invokeMethod(layout, "forceLayout");
        }
        scroll.push_back((clock.nsecsElapsed() - before) / 1e6);
        // Without this request the render loop would not draw again and the fling would stall
        // until waitUntil gives up.
        window->update();
    });
    // The first update starts the chain of frames.
    window->update();
    // Waits at most ten minutes; its result is not checked, so the statistics cover whatever
    // frames were recorded by then.
    waitUntil([&] { return done; }, 600'000);
    // Both lambdas capture this function's locals by reference, so they must be disconnected
    // before the function returns and those locals are gone.
    QObject::disconnect(animated);
    QObject::disconnect(swapped);
    FrameStats stats;
    stats.frames = static_cast<int>(frames.size());
    stats.frame = bench::spreadOf(frames);
    stats.scroll = bench::spreadOf(scroll);
    stats.drawing = bench::spreadOf(drawing);
    stats.over16 = static_cast<int>(
        std::count_if(frames.begin(), frames.end(), [](double v) { return v > 1000.0 / 60; }));
    return stats;
}

// The ratios divide by the baseline's p95 and print 0 when that is not positive: a p95 of 12.4 ms
// against 6.2 ms prints 2.00, and the baseline printed against itself prints 1.00.
void printStats(const char *name, const FrameStats &stats, const FrameStats &baseline) {
    std::printf("%-22s frames %5d  frame mean %6.2f median %6.2f p95 %6.2f worst %7.2f ms  >16.7ms %4d"
                "  p95/baseline %.2f\n",
                name, stats.frames, stats.frame.mean, stats.frame.median, stats.frame.p95, stats.frame.worst,
                stats.over16, baseline.frame.p95 > 0 ? stats.frame.p95 / baseline.frame.p95 : 0.0);
    std::printf("%-22s   scroll step (layout, items)   mean %6.2f median %6.2f p95 %6.2f worst %7.2f ms"
                "  p95/baseline %.2f\n",
                "", stats.scroll.mean, stats.scroll.median, stats.scroll.p95, stats.scroll.worst,
                baseline.scroll.p95 > 0 ? stats.scroll.p95 / baseline.scroll.p95 : 0.0);
    std::printf("%-22s   drawing (sync, render, swap)  mean %6.2f median %6.2f p95 %6.2f worst %7.2f ms\n",
                "", stats.drawing.mean, stats.drawing.median, stats.drawing.p95, stats.drawing.worst);
}

// Grabs the window into <folder>/<name>.png and prints the path.
void save(QQuickWindow *window, const QString &folder, const char *name) {
    const QString file = QStringLiteral("%1/%2.png").arg(folder, QLatin1String(name));
    window->grabWindow().save(file);
    std::printf("%s\n", qPrintable(file));
}

// The states a still of the layouts does not show: hover, selection, an open swipe pane, the
// loading skeleton and a narrow window.
void saveStates(QQuickWindow *window, AppScope &scope, const QString &folder) {
    // The states are shot in the light theme first; the swipe, skeleton and narrow window shots
    // come later in the dark theme.
    scope.themeMode().setThemeMode(ThemeModeNotifier::Light);
    CardSelectionNotifier &selection = scope.data().cardSelection();
    // Ids are read once in list order; value() yields an empty id instead of going out of range
    // when the list is shorter.
    const QStringList ids = scope.data().cardList().items()->ids();

    scope.data().homeViewMode().set(ViewMode::grid);
    // Each wait is a fixed time for the layout switch and the pictures to settle; nothing signals
    // when they are done.
    waitMs(800);
    // Moves the pointer into the grid so the tile under (420, 200) shows its hover state.
    QTest::mouseMove(window, QPoint(420, 200));
    waitMs(300);
    save(window, folder, "grid-hover-light");
    // Selection mode with the first and third cards picked; the same selection is then shot in the
    // list and headline layouts before it is cleared.
    selection.startCardSelection();
    selection.toggleCardSelection(ids.value(0));
    selection.toggleCardSelection(ids.value(2));
    waitMs(500);
    save(window, folder, "grid-selection-light");
    scope.data().homeViewMode().set(ViewMode::list);
    waitMs(800);
    save(window, folder, "list-selection-light");
    scope.data().homeViewMode().set(ViewMode::headlines);
    waitMs(800);
    save(window, folder, "headlines-selection-light");
    selection.clearCardSelection();

    scope.themeMode().setThemeMode(ThemeModeNotifier::Dark);
    scope.data().homeViewMode().set(ViewMode::list);
    waitMs(800);
    QTest::mouseMove(window, QPoint(700, 192));
    waitMs(300);
    // Opens a row's swipe pane halfway by setting its offset to minus half its width; if no item
    // named rowGesture is found, the shot is saved without an open pane.
    if (QQuickItem *gesture = findByName(window->contentItem(), QStringLiteral("rowGesture"))) {
        gesture->setProperty("swipeOffset", -gesture->width() / 2);
    }
    waitMs(400);
    save(window, folder, "list-hover-swipe-dark");

    // The shot 60 ms after a reload catches the loading skeleton; the following 1.5 s lets the
    // reload finish before the next layout change.
    scope.data().cardList().reloadCards();
    waitMs(60);
    save(window, folder, "skeleton-dark");
    waitMs(1500);

    // A 599 px wide window for the masonry shot; the size is put back to 1280 x 900 afterwards.
    window->resize(599, 900);
    scope.data().homeViewMode().set(ViewMode::masonry);
    waitMs(1500);
    save(window, folder, "masonry-599-dark");
    window->resize(1280, 900);
}

} // namespace

// Seeds either the large plain account or the small varied one, loads the application's root view,
// then takes screenshots or pages in every card, flings a baseline list and the card layouts, and
// prints frame times and resident memory.
int main(int argc, char *argv[]) {
    // One thread for every phase of a frame, so that the phases can be timed apart.
    qputenv("QSG_RENDER_LOOP", "basic");
    // The session's credential store is not needed here; without a bus none is started (under
    // Xvfb one would be, and its keyring would ask for a password on screen).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        // Points the bus address at a path that does not exist, so no bus is reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TavrinBench"));
    // The Quick Controls style is set before any QML is loaded, as it has to be.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("shots"), QStringLiteral("Save screenshots into <folder>."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("cards"), QStringLiteral("Cards to load (default 10000)."),
                      QStringLiteral("n"), QStringLiteral("10000")});
    parser.addOption({QStringLiteral("step"), QStringLiteral("Pixels scrolled per frame (default 40)."),
                      QStringLiteral("px"), QStringLiteral("40")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Fling only this layout: list or masonry."),
                      QStringLiteral("layout")});
    // process() handles --help and rejects unknown options before any work starts.
    parser.process(app);
    const QString shots = parser.value(QStringLiteral("shots"));

    const test::LocalBackend backend = test::LocalBackend::fromEnvironment();
    QTemporaryDir dir;
    // The preferences file lives in the temporary folder, so each run starts from fresh settings.
    AppScope scope(AppScope::Options{dir.filePath(QStringLiteral("prefs.ini")), backend.config});
    // Relative times and the default locale are Russian, matching the Russian titles and dates
    // shown on the cards.
    useRussianRelativeTime(scope.relativeTime());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Signs up before seeding because every row needs the new user's id.
    const std::string userId = signUp(scope.backend());

    test::LoopbackHttpServer images;
    // Eight covers and six favicons, the counts that variedRow's i % 8 and i % 6 index into, all
    // served with a one-day max-age.
    for (int n = 0; n < 8; ++n) {
        test::ScriptedResponse cover{
            .status = 200,
            .headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=86400"}},
            .body = coverImage(n)};
        images.setRoute(QStringLiteral("/cover/%1.png").arg(n).toUtf8(), cover);
    }
    for (int n = 0; n < 6; ++n) {
        test::ScriptedResponse favicon{
            .status = 200,
            .headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=86400"}},
            .body = faviconImage(n)};
        images.setRoute(QStringLiteral("/fav/%1.png").arg(n).toUtf8(), favicon);
    }

    // --cards applies only without --shots, which always uses 40 cards. A non-numeric value such
    // as --cards abc gives 0, seeds nothing, and the wait for a non-empty list below then ends the
    // run.
    const int count = shots.isEmpty() ? parser.value(QStringLiteral("cards")).toInt() : 40;
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        // variedRow resolves its image paths against the image server's root URL.
        rows.push_back(shots.isEmpty() ? plainRow(i, userId)
                                       : variedRow(i, userId, images.url(QStringLiteral("/"))));
    }
    QElapsedTimer seeding;
    seeding.start();
    // Seeding finishes before the window loads, so the first page the list fetches already sees
    // every row.
    insertRows(scope.backend(), rows);
    if (shots.isEmpty()) {
        std::printf("seeded %d cards in %lld ms\n", count, seeding.elapsed());
    }

    ImageCacheFactory imageCache(dir.filePath(QStringLiteral("image-cache")));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageCache(engine, imageCache);
    // Measured before the QML loads, so the later readings show what the window and the cards add.
    const double rssStart = residentMiB();
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrin/App/AppRoot.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        qFatal("no window");
    }
    window->resize(1280, 900);
    // Routing to /home is what makes the card list load; the wait below allows it 30 s to become
    // Ready with at least one card.
    scope.router().go(QStringLiteral("/home"));
    CardListNotifier &list = scope.data().cardList();
    if (!waitUntil([&] { return list.status() == CardListNotifier::Ready && list.items()->count() > 0; },
                   30'000)) {
        qFatal("the list did not load: %s", qPrintable(list.errorText()));
    }

    // Screenshot mode takes eight stills (four layouts in two themes), then the extra states, and
    // exits without paging or flinging.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const std::pair<ViewMode, const char *> modes[] = {{ViewMode::list, "list"},
                                                           {ViewMode::grid, "grid"},
                                                           {ViewMode::masonry, "masonry"},
                                                           {ViewMode::headlines, "headlines"}};
        const std::pair<ThemeModeNotifier::Mode, const char *> themes[] = {
            {ThemeModeNotifier::Light, "light"}, {ThemeModeNotifier::Dark, "dark"}};
        for (const auto &[theme, themeName] : themes) {
            scope.themeMode().setThemeMode(theme);
            for (const auto &[mode, modeName] : modes) {
                scope.data().homeViewMode().set(mode);
                waitMs(1500); // the cross-fade, then the pictures
                const QString file = QStringLiteral("%1/%2-%3.png")
                                         .arg(shots, QLatin1String(modeName), QLatin1String(themeName));
                window->grabWindow().save(file);
                std::printf("%s\n", qPrintable(file));
            }
        }
        saveStates(window, scope, shots);
        return 0;
    }

    // A short settle before the memory reading with only the first page shown.
    waitMs(500);
    const double rssShown = residentMiB();
    QElapsedTimer paging;
    paging.start();
    // Pages are fetched one after another until none remain; any page that leaves the list not
    // Ready ends the process.
    while (list.hasMore()) {
        test::runTask(list.loadMoreCardsAsync());
        if (list.status() != CardListNotifier::Ready) {
            qFatal("paging failed: %s", qPrintable(list.errorText()));
        }
    }
    std::printf("loaded %d cards in %lld ms\n", list.items()->count(), paging.elapsed());
    waitMs(500);
    const double rssLoaded = residentMiB();

    const double step = parser.value(QStringLiteral("step")).toDouble();
    // Caps each fling; at the default step of 40 px, 1,500 frames cover 60,000 px.
    const int maxFrames = 1500;

    // Baseline: a plain list of one-line rows over the same model, in the same window.
    QQmlComponent baselineComponent(&engine);
    // The baseline has fixed 88 px rows of plain text; z 100 and the white rectangle behind it
    // cover the application's own views while it is flung.
    baselineComponent.setData("import QtQuick\n"
                              "ListView { anchors.fill: parent; z: 100; clip: true\n"
                              "  Rectangle { anchors.fill: parent; z: -1; color: 'white' }\n"
                              "  delegate: Text { required property string title; width: ListView.view.width;"
                              " height: 88; text: title } }",
                              QUrl());
    // beginCreate and completeCreate let the model and parent be set before creation completes;
    // the model is the same items object the card views show.
    auto *baseline = qobject_cast<QQuickItem *>(baselineComponent.beginCreate(engine.rootContext()));
    baseline->setProperty("model", QVariant::fromValue<QObject *>(list.items()));
    baseline->setParentItem(window->contentItem());
    baselineComponent.completeCreate();
    waitMs(300);
    const FrameStats baselineStats = fling(window, baseline, nullptr, step, maxFrames);
    // Deleting the baseline uncovers the application's views for the next flings.
    delete baseline;

    std::vector<std::pair<const char *, ViewMode>> runs{{"list (compact tiles)", ViewMode::list},
                                                        {"masonry (tall tiles)", ViewMode::masonry}};
    printStats("baseline (plain rows)", baselineStats, baselineStats);
    const QString only = parser.value(QStringLiteral("only"));
    for (const auto &[name, mode] : runs) {
        // --only is compared with the first word of each run's name, "list" or "masonry"; any
        // other value skips both runs.
        if (!only.isEmpty() && QString::fromLatin1(name).split(u' ').value(0) != only) {
            continue;
        }
        scope.data().homeViewMode().set(mode);
        waitMs(800);
        QQuickItem *view = findByName(window->contentItem(), QStringLiteral("cardsView"));
        QObject *flickable = view ? view->property("flickable").value<QObject *>() : nullptr;
        if (!flickable) {
            qFatal("no card view");
        }
        // The masonry layout makes its items at polish time: lay it out with each step.
        QObject *layout = flickable->property("layout").value<QObject *>();
        // The list view has no layout property, so this yields no layout and fling only moves the
        // view.
        const FrameStats stats = fling(window, flickable, layout, step, maxFrames);
        printStats(name, stats, baselineStats);
        // Memory is read after each fling, showing what the items made while scrolling added.
        std::printf("%-22s resident %.1f MiB\n", name, residentMiB());
    }
    // Four readings: before the window, with the first page, with every card loaded, and after the
    // flings.
    std::printf(
        "resident memory: %.1f MiB before the window, %.1f MiB with the first page shown, %.1f MiB with"
        " %d cards loaded, %.1f MiB after both flings\n",
        rssStart, rssShown, rssLoaded, list.items()->count(), residentMiB());
    return 0;
}
