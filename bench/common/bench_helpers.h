#pragma once

// What the benchmarks share: the spread of a set of times, waiting on the event loop, finding an
// item of a view by its object name, and the process's resident size.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <numeric>
#include <vector>

namespace tavrin::bench {

// The middle of a set of times (the upper middle of an even count); 0 when there is none.
inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Mean, median, 95th percentile and worst of a set of times, such as the frames of a run.
struct Spread {
    double mean = 0;
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

inline Spread spreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    spread.median = values[values.size() / 2];
    spread.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    spread.worst = values.back();
    return spread;
}

// Runs the event loop until `done` holds, checking every 5 ms; false when `limitMs` passed first.
// It sleeps between checks instead of spinning, so that worker threads get the machine.
inline bool waitUntil(const std::function<bool()> &done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for `ms`.
inline void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first item under `root` (itself included, depth first) with the object name `name`. A
// template so that benchmarks without Qt Quick can include this header: Item is QQuickItem.
template <typename Item> Item *findByName(Item *root, const QString &name) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (Item *child : root->childItems()) {
        if (Item *found = findByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The resident size of this process in MiB (VmRSS); -1 when it cannot be read.
inline double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        }
    }
    return -1;
}

} // namespace tavrin::bench
