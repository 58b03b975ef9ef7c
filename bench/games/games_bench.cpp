// Frame times of the games' pages in a 1280 × 900 window: the idle games hub (the baseline), the
// snake running at its fastest step, and a solitaire card dragged over the table. Every frame is
// requested at once, so the numbers are what a 60 fps display would get. The render loop is the
// basic one, so every phase of a frame runs on this thread. With --shots <folder> it instead saves
// every page in the light and the dark theme at 1280 and at 360 px wide.
//
// Run under a display: xvfb-run -a -s '-screen 0 1280x900x24' bench_games [--seconds 8]
// (Mesa's software OpenGL), and with QT_QUICK_BACKEND=software for Qt Quick's software renderer.

#include "bench_helpers.h"
#include "games/core/snake_state.h"
#include "games_quick_scope.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_GamesCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_GamesPlugin)

using namespace tavrin;
using tavrin::bench::findByName;
using tavrin::bench::waitMs;

namespace {

struct Summary {
    int frames = 0;
    bench::Spread frame;   // from one swap to the next
    bench::Spread drawing; // sync, render and swap
    bench::Spread input;   // the work run before each frame
    int over16 = 0;
};

// Requests frame after frame for `ms`, running `perFrame` before each; times from one swap to
// the next, and the drawing part (sync, render, swap) of each.
Summary measure(QQuickWindow *window, int ms, const std::function<void(int)> &perFrame) {
    std::vector<double> frames;
    std::vector<double> drawing;
    std::vector<double> input;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    qint64 drawStart = -1;
    int frame = 0;
    const auto animated = QObject::connect(
        window, &QQuickWindow::afterAnimating, window, [&] { drawStart = clock.nsecsElapsed(); },
        Qt::DirectConnection);
    const auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && drawStart >= 0) {
            frames.push_back((now - last) / 1e6);
            drawing.push_back((now - drawStart) / 1e6);
        }
        last = now;
        if (clock.elapsed() < ms) {
            const qint64 before = clock.nsecsElapsed();
            perFrame(frame++);
            input.push_back((clock.nsecsElapsed() - before) / 1e6);
            window->update();
        }
    });
    window->update();
    waitMs(ms + 300);
    QObject::disconnect(animated);
    QObject::disconnect(swapped);
    Summary s;
    s.frames = static_cast<int>(frames.size());
    s.frame = bench::spreadOf(frames);
    s.drawing = bench::spreadOf(drawing);
    s.input = bench::spreadOf(input);
    s.over16 = static_cast<int>(
        std::count_if(frames.begin(), frames.end(), [](double v) { return v > 1000.0 / 60; }));
    return s;
}

void print(const char *name, const Summary &s, const Summary &baseline) {
    std::printf("%-26s frames %5d  frame mean %6.2f median %6.2f p95 %6.2f worst %7.2f ms  >16.7ms %4d  "
                "drawing mean %6.2f p95 %6.2f ms  input mean %5.2f p95 %5.2f ms  p95/baseline %.2f\n",
                name, s.frames, s.frame.mean, s.frame.median, s.frame.p95, s.frame.worst, s.over16,
                s.drawing.mean, s.drawing.p95, s.input.mean, s.input.p95,
                baseline.frame.p95 > 0 ? s.frame.p95 / baseline.frame.p95 : 0.0);
}

// Keeps the snake alive: it circles the board along a rectangle two cells inside the walls.
void steer(games::SnakeState &snake) {
    const games::SnakeCell head = snake.game().body().front();
    using games::Dir;
    const Dir dir = snake.game().direction();
    if (dir == Dir::Right && head.x >= 17) {
        snake.turn(games::SnakeState::Down);
    } else if (dir == Dir::Down && head.y >= 17) {
        snake.turn(games::SnakeState::Left);
    } else if (dir == Dir::Left && head.x <= 2) {
        snake.turn(games::SnakeState::Up);
    } else if (dir == Dir::Up && head.y <= 2) {
        snake.turn(games::SnakeState::Right);
    }
}

void sendMouse(QQuickWindow *window, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, window->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// The pages as the page table shows them, one at a time.
const QByteArray kHost = R"(
import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Games

ApplicationWindow {
    property string screen: "hub"
    visible: true
    color: Theme.background
    Loader {
        anchors.fill: parent
        sourceComponent: screen === "hub" ? hub : screen === "snake" ? snake
                       : screen === "minesweeper" ? minesweeper : solitaire
    }
    Component { id: hub; GamesHubScreen {} }
    Component { id: snake; SnakeScreen {} }
    Component { id: minesweeper; MinesweeperScreen {} }
    Component { id: solitaire; SolitaireScreen {} }
}
)";

void save(QQuickWindow *window, const QString &file) {
    window->grabWindow().save(file);
    std::printf("%s\n", qPrintable(file));
}

// Each page a little into a game, in both themes, wide and at 360 px.
void saveShots(QQuickWindow *window, test::GamesQuickScope &scope, const QString &folder,
               const std::function<void(const char *)> &show) {
    QDir().mkpath(folder);
    for (const auto &[mode, themeName] :
         {std::pair{ThemeModeNotifier::Light, "light"}, std::pair{ThemeModeNotifier::Dark, "dark"}}) {
        scope.themeMode().setThemeMode(mode);
        for (const int width : {1280, 360}) {
            window->resize(width, width == 360 ? 780 : 900);
            const QString suffix = QStringLiteral("%1-%2.png").arg(QLatin1String(themeName)).arg(width);
            for (const char *screen : {"hub", "minesweeper", "snake", "solitaire"}) {
                show(screen);
                QQuickItem *root = window->contentItem();
                if (QQuickItem *page = findByName(root, QStringLiteral("minesweeperScreen"))) {
                    auto *state = page->property("gameState").value<QObject *>();
                    QMetaObject::invokeMethod(state, "reveal", Q_ARG(int, 4), Q_ARG(int, 4));
                    QMetaObject::invokeMethod(state, "toggleFlag", Q_ARG(int, 0), Q_ARG(int, 0));
                    QMetaObject::invokeMethod(state, "moveCursor", Q_ARG(int, 2), Q_ARG(int, 1));
                    page->setProperty("keyboardUsed", true);
                }
                if (QQuickItem *page = findByName(root, QStringLiteral("snakeScreen"))) {
                    auto *state = page->property("gameState").value<games::SnakeState *>();
                    state->toggleRunning();
                    for (int i = 0; i < 4; ++i) {
                        state->tick();
                    }
                    state->turn(games::SnakeState::Up);
                    state->tick();
                    state->toggleRunning();
                }
                if (QQuickItem *page = findByName(root, QStringLiteral("solitaireScreen"))) {
                    auto *state = page->property("gameState").value<QObject *>();
                    for (int i = 0; i < 3; ++i) {
                        QMetaObject::invokeMethod(state, "drawFromStock");
                    }
                }
                waitMs(400);
                save(window, QStringLiteral("%1/%2-%3").arg(folder, QLatin1String(screen), suffix));
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QSG_RENDER_LOOP", "basic");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TavrinBench"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds per measurement (default 8)."),
                      QStringLiteral("s"), QStringLiteral("8")});
    parser.addOption({QStringLiteral("dark"), QStringLiteral("Use the dark theme.")});
    parser.addOption({QStringLiteral("shots"), QStringLiteral("Save screenshots into <folder>."),
                      QStringLiteral("folder")});
    parser.process(app);
    const int ms = parser.value(QStringLiteral("seconds")).toInt() * 1000;

    test::GamesQuickScope scope;
    if (parser.isSet(QStringLiteral("dark"))) {
        scope.themeMode().setThemeMode(ThemeModeNotifier::Dark);
    }

    QQmlApplicationEngine engine;
    test::GamesQuickScope::prepareEngine(engine);
    engine.loadData(kHost);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        qFatal("no window");
    }
    window->resize(1280, 900);
    window->requestActivate();
    const auto show = [&](const char *screen) {
        window->setProperty("screen", QLatin1String(screen));
        waitMs(800);
    };

    const QString shots = parser.value(QStringLiteral("shots"));
    if (!shots.isEmpty()) {
        saveShots(window, scope, shots, show);
        return 0;
    }

    show("hub");
    const auto api = window->rendererInterface()->graphicsApi();
    std::printf("graphics: %s\n", api == QSGRendererInterface::Software ? "Qt Quick software renderer"
                                  : api == QSGRendererInterface::OpenGL
                                      ? "OpenGL (Mesa software rasteriser under Xvfb)"
                                      : "other");
    const Summary baseline = measure(window, ms, [](int) {});
    print("hub, nothing moving", baseline, baseline);

    // The snake's worst case: a step, and so a repaint of its board, in every frame (its fastest
    // step is 90 ms, about one frame in six); the timer stays off, only the frames step it.
    show("snake");
    QQuickItem *snakePage = findByName(window->contentItem(), QStringLiteral("snakeScreen"));
    auto *snake = snakePage ? snakePage->property("gameState").value<games::SnakeState *>() : nullptr;
    if (!snake) {
        qFatal("no snake page");
    }
    int steps = 0;
    const Summary snakeStats = measure(window, ms, [&](int) {
        if (snake->over()) {
            snake->reset();
        }
        steer(*snake);
        snake->tick();
        ++steps;
    });
    print("snake, a step every frame", snakeStats, baseline);
    std::printf("%-26s %d steps, game over %s\n", "", steps, snake->over() ? "yes" : "no");

    // A solitaire card dragged in a circle over the table, 6 px per frame.
    show("solitaire");
    QQuickItem *table = findByName(window->contentItem(), QStringLiteral("solitaireTable"));
    if (!table) {
        qFatal("no solitaire table");
    }
    const double cardHeight = table->property("cardHeight").toDouble();
    const double columnWidth = table->property("columnWidth").toDouble();
    // Column 6's top card, the centre of its column, under six face-down cards.
    const QPointF start = table->mapToScene(
        QPointF(6 * (columnWidth + 8) + columnWidth / 2,
                table->property("tableauTop").toDouble() + 6 * 0.14 * cardHeight + cardHeight / 2));
    sendMouse(window, QEvent::MouseButtonPress, start, Qt::LeftButton);
    const Summary dragStats = measure(window, ms, [&](int frame) {
        const double angle = frame * 0.02;
        const QPointF pos(start.x() - 300 + 300 * std::cos(angle),
                          start.y() - 150 + 150 * std::cos(angle * 1.7));
        sendMouse(window, QEvent::MouseMove, pos, Qt::LeftButton);
    });
    const bool dragged = table->property("dragging").toBool();
    sendMouse(window, QEvent::MouseButtonRelease, start, Qt::NoButton);
    print("solitaire drag", dragStats, baseline);
    std::printf("%-26s the card was dragged: %s\n", "", dragged ? "yes" : "no");
    return 0;
}
