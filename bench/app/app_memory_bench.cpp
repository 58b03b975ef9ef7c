// Where the memory of the running application goes, at the two moments users meet most: the
// sign-in screen, and the card list after all 10,000 cards of a large account have been paged in.
// The real root view is shown in a window (run it under xvfb-run for the xcb platform) against
// the local backend. For each moment it prints the resident set split into anonymous memory
// (heap, the JavaScript heap, driver buffers) and file-backed memory, by mapping kind, and what
// malloc holds. Comparing runs with QML_DISABLE_DISK_CACHE, QT_QUICK_BACKEND=software,
// MALLOC_ARENA_MAX and the like tells which part each one moves.
//
// Needs the local backend: TAVRIN_BACKEND_ENV names its env file
// (scripts/local-backend.sh start <dir> writes <dir>/backend.env).

#include "app/memory_tuning.h"
#include "app/router/router.h"
#include "data/cards/card_list_notifier.h"
#include "data/data_providers.h"
#include "root_view.h"
#include "support/run_to_end.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <functional>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsPlugin)

using namespace tavrin;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kCards = 10'000;

// Lets the event loop run for `ms`, or until `done` holds.
bool spin(int ms, const std::function<bool()> &done = {}) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done && done()) {
            return true;
        }
    }
    return !done;
}

// The kind of memory a mapping holds, from its name.
QString kindOf(const QByteArray &name) {
    if (name.isEmpty() || name.startsWith("[anon")) {
        return QStringLiteral("anonymous mappings (JS heap, large allocations, driver buffers)");
    }
    if (name == "[heap]") {
        return QStringLiteral("[heap] (malloc main arena)");
    }
    if (name.startsWith("[stack")) {
        return QStringLiteral("stacks");
    }
    if (name.startsWith('[')) {
        return QStringLiteral("other kernel mappings");
    }
    if (name.contains("/dri/") || name.contains("libgallium") || name.contains("libLLVM") ||
        name.contains("libGL") || name.contains("libEGL") || name.contains("libglapi") ||
        name.contains("libdrm")) {
        return QStringLiteral("GL driver libraries (Mesa, LLVM)");
    }
    if (name.contains("libQt6")) {
        return QStringLiteral("Qt libraries");
    }
    if (name.contains(".ttf") || name.contains(".otf") || name.contains("/fonts/")) {
        return QStringLiteral("font files");
    }
    if (name.contains("/memfd:") || name.contains("/dev/shm") || name.contains("SYSV")) {
        return QStringLiteral("shared memory (window surfaces)");
    }
    if (name.contains(".so")) {
        return QStringLiteral("other libraries");
    }
    if (name.contains("bench_app_memory") || name.contains("/tavrin")) {
        return QStringLiteral("the executable");
    }
    return QStringLiteral("other files (caches, locale)");
}

struct Snapshot {
    long rssKiB = 0;
    long anonymousKiB = 0;
    QMap<QString, long> rssByKind;
    std::size_t mallocInUse = 0;
    std::size_t mallocHeld = 0;
};

Snapshot snapshot() {
    Snapshot s;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return s;
    }
    QByteArray name;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.isEmpty() || parts.front().isEmpty()) {
            continue;
        }
        if (!parts.front().endsWith(':')) { // a mapping's header: range perms offset dev inode [name]
            name = parts.size() >= 6 ? parts.mid(5).join(' ') : QByteArray();
            continue;
        }
        if (parts.size() < 2) {
            continue;
        }
        const long kib = parts.at(1).toLong();
        if (parts.front() == "Rss:") {
            s.rssKiB += kib;
            s.rssByKind[kindOf(name)] += kib;
        } else if (parts.front() == "Anonymous:") {
            s.anonymousKiB += kib;
        }
    }
    const struct mallinfo2 info = mallinfo2();
    s.mallocInUse = info.uordblks;
    s.mallocHeld = info.arena + info.hblkhd;
    return s;
}

void print(const char *moment, const Snapshot &s) {
    std::printf("\n== %s ==\n", moment);
    std::printf("resident %.1f MiB: anonymous %.1f MiB, file-backed and shared %.1f MiB\n", s.rssKiB / 1024.0,
                s.anonymousKiB / 1024.0, (s.rssKiB - s.anonymousKiB) / 1024.0);
    std::printf("malloc: %.1f MiB in use of %.1f MiB held (all arenas and mmapped blocks)\n",
                double(s.mallocInUse) / (1 << 20), double(s.mallocHeld) / (1 << 20));
    for (auto it = s.rssByKind.cbegin(); it != s.rssByKind.cend(); ++it) {
        std::printf("  %7.1f MiB  %s\n", it.value() / 1024.0, qPrintable(it.key()));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    // As the application does (TAVRIN_BENCH_DEFAULT_ARENAS=1 measures without it).
    if (!qEnvironmentVariableIsSet("TAVRIN_BENCH_DEFAULT_ARENAS")) {
        limitMallocArenas();
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TavrinMemoryBench"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    try {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        auto account = TestAccount::create(backend, QStringLiteral("memory"));
        Json rows = Json::array();
        for (int i = 0; i < kCards; ++i) {
            Json row{{"title", "Card number " + std::to_string(i) + " with a title of usual length"},
                     {"url", "https://site" + std::to_string(i % 12) + ".test/page/" + std::to_string(i)},
                     {"description", "A description of a few words, as pages usually give one."},
                     {"tags", Json::array({"reading", "tag " + std::to_string(i % 40)})},
                     {"favicon_url", "https://site" + std::to_string(i % 12) + ".test/favicon.ico"}};
            rows.push_back(std::move(row));
        }
        account->insertCards(rows, 1000);

        RootView view(backend);
        AppScope &scope = view.scope();
        QQmlApplicationEngine &engine = view.engine();
        QQuickWindow *window = &view.window();
        int frames = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&frames] { ++frames; });
        spin(3000);
        engine.collectGarbage();
        spin(500);
        std::printf("location %s, %d frames\n", qPrintable(scope.router().location()), frames);
        print("sign-in screen", snapshot());

        const auto signedIn = runToEnd(
            scope.backend().auth().signInWithPassword(account->email(), QStringLiteral("secret-pass-1")));
        if (!signedIn.value) {
            throw std::runtime_error("sign-in: " + signedIn.error);
        }
        scope.router().go(QStringLiteral("/home"));
        CardListNotifier &list = scope.data().cardList();
        if (!spin(20000, [&list] { return list.status() == CardListNotifier::Ready; })) {
            throw std::runtime_error("the first page did not come");
        }
        while (list.hasMore()) {
            runTask(list.loadMoreCardsAsync());
            QCoreApplication::processEvents();
        }
        spin(3000);
        engine.collectGarbage();
        spin(500);
        std::printf("\nlocation %s, %d cards in the list, %d frames\n", qPrintable(scope.router().location()),
                    list.items()->count(), frames);
        print("card list with 10,000 cards", snapshot());
        account.reset();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_app_memory: %s\n", error.what());
        return 1;
    }
    return 0;
}
