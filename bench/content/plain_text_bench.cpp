// The plain-text view of the file viewer on large text and JSON files (5 and 20 MB): the time
// from the bytes in hand to the first frame that shows text and until the whole text is read, the
// longest pause of the UI thread meanwhile (a 16 ms timer stands for the frames: a gap between
// its ticks is a frame the window could not draw), and the longest frame while scrolling through
// the whole file: 200 steps of one screen from the top, then 100 jumps across the whole file as a
// dragged scroll bar makes them, then the end.
//
// Usage (under a display, e.g. xvfb-run -a -s '-screen 0 1280x1000x24'):
//   bench_plain_text [sizes in MB, default 5 20]

#include "app/app_scope.h"
#include "bench_helpers.h"
#include "bench_quick.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentPlugin)

using namespace tavrin;
using tavrin::bench::createView;
using tavrin::bench::findByName;
using tavrin::bench::residentMiB;
using tavrin::bench::waitUntil;

namespace {

// A log-like text: lines of 20 to 200 characters, Cyrillic and Latin, every 1000th line 5,000
// characters long.
QByteArray textOf(qsizetype target) {
    QByteArray bytes;
    bytes.reserve(target + 6000);
    const QByteArray words = QStringLiteral("запись журнала lorem ipsum dolor sit amet ").toUtf8();
    QRandomGenerator random(7);
    for (int line = 0; bytes.size() < target; ++line) {
        const int length = line % 1000 == 999 ? 5000 : 20 + int(random.bounded(180));
        bytes += QByteArray::number(line) + ' ';
        bytes += words.repeated(length / words.size() + 1).left(length);
        bytes += '\n';
    }
    return bytes;
}

// A minified JSON export: a list of records with nested objects and lists.
QByteArray jsonOf(qsizetype target) {
    QByteArray bytes = "[";
    bytes.reserve(target + 1000);
    for (int i = 0; bytes.size() < target; ++i) {
        if (i > 0) {
            bytes += ',';
        }
        bytes +=
            R"({"id":)" + QByteArray::number(i) +
            QStringLiteral(R"(,"title":"Статья номер %1","tags":["книги","заметки","lorem"],)")
                .arg(i)
                .toUtf8() +
            R"("meta":{"words":1843,"rating":4.5,"draft":false,"source":null,)"
            R"("links":[{"href":"https://example.com/a","text":"first"},{"href":"https://example.com/b"}]}})";
    }
    return bytes + "]";
}

// The longest gap between the ticks of a 16 ms timer while it runs.
class GapWatch {
public:
    GapWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 worst() {
        m_worst = std::max(m_worst, m_clock.elapsed() - m_last);
        return m_worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// Milliseconds until a frame is drawn after the view moved to `y`.
qint64 frameAfter(QQuickWindow *window, QQuickItem *flick, qreal y) {
    bool swapped = false;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    QElapsedTimer clock;
    clock.start();
    flick->setProperty("contentY", y);
    window->requestUpdate();
    waitUntil([&] { return swapped; }, 10'000);
    QObject::disconnect(connection);
    return clock.elapsed();
}

void measure(QQmlEngine &engine, QQuickWindow *window, const char *kind, const QByteArray &bytes, bool json) {
    const double before = residentMiB();
    const QByteArray qml = QByteArray("import QtQuick\nimport Tavrin.Content\nimport Tavrin.ContentCore\n"
                                      "PlainTextView { anchors.fill: parent; form: PlainTextDocument.") +
                           (json ? "Json" : "Text") + " }";
    QQuickItem *view = createView(engine, window, qml);
    QQuickItem *flick = findByName(view, QStringLiteral("plainTextFlickable"));
    bool swapped = false;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    QObject *document = view->property("document").value<QObject *>();
    qint64 firstFrame = 0;
    qint64 whole = 0;
    qint64 worstWhileOpening = 0;
    {
        GapWatch gaps;
        QElapsedTimer clock;
        clock.start();
        view->setProperty("bytes", bytes);
        const auto shown = [&] {
            return flick->isVisible() && flick->property("contentHeight").toReal() > flick->height();
        };
        waitUntil(shown, 120'000);
        swapped = false;
        window->requestUpdate();
        waitUntil([&] { return swapped; }, 10'000);
        firstFrame = clock.elapsed();
        // The rest of the file is read meanwhile; the window keeps drawing.
        waitUntil([&] { return document->property("status").toInt() == 1; }, 120'000);
        whole = clock.elapsed();
        worstWhileOpening = gaps.worst();
    }
    QObject::disconnect(connection);
    const double opened = residentMiB() - before;

    const qreal page = flick->height();
    qint64 worstStep = 0;
    std::vector<double> steps;
    for (int i = 1; i <= 200; ++i) {
        const qint64 ms = frameAfter(window, flick, page * i);
        steps.push_back(double(ms));
    }
    const qreal end = flick->property("contentHeight").toReal() - page;
    std::vector<double> jumps;
    QRandomGenerator random(11);
    for (int i = 0; i < 100; ++i) {
        jumps.push_back(double(frameAfter(window, flick, random.bounded(1.0) * end)));
    }
    const qint64 toEnd = frameAfter(window, flick, flick->property("contentHeight").toReal() - page);
    worstStep = qint64(std::max({*std::max_element(steps.begin(), steps.end()),
                                 *std::max_element(jumps.begin(), jumps.end()), double(toEnd)}));
    const auto stepSpread = tavrin::bench::spreadOf(steps);
    const auto jumpSpread = tavrin::bench::spreadOf(jumps);
    std::printf(
        "%-5s %5.1f MB  first frame %5lld ms, whole text read %5lld ms, worst UI pause meanwhile %4lld ms, "
        "+%.0f MiB, %d rows\n",
        kind, bytes.size() / 1e6, qlonglong(firstFrame), qlonglong(whole), qlonglong(worstWhileOpening),
        opened, flick->property("count").toInt());
    std::printf("      scrolling: page steps median %.0f / worst %.0f ms, jumps median %.0f / worst %.0f ms, "
                "end %lld ms; worst frame %lld ms\n",
                stepSpread.median, stepSpread.worst, jumpSpread.median, jumpSpread.worst, qlonglong(toEnd),
                qlonglong(worstStep));
    std::fflush(stdout);
    delete view;
    waitUntil([] { return false; }, 300);
}

} // namespace

int main(int argc, char **argv) {
    const std::unique_ptr<QGuiApplication> app = tavrin::bench::quickBenchApplication(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(QByteArray(argv[i]).toInt());
    }
    if (sizes.empty()) {
        sizes = {5, 20};
    }

    tavrin::bench::QuickBenchStage stage;
    QQmlEngine &engine = stage.engine;
    QQuickWindow &window = stage.window;

    for (const int megabytes : sizes) {
        const qsizetype target = qsizetype(megabytes) * 1000 * 1000;
        measure(engine, &window, "text", textOf(target), false);
        measure(engine, &window, "json", jsonOf(target), true);
    }
    std::printf("resident at the end: %.0f MiB\n", residentMiB());
    return 0;
}
