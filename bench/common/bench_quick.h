#pragma once

// What the benchmarks of Qt Quick views share: the application set up alike, the application's
// scope with a QML engine and a shown window, and a view made from QML text inside that window.
// Only for benchmarks that link Qt Quick and the application's scope.

#include "app/app_scope.h"
#include "bench_helpers.h"

#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace tavrin::bench {

// The application of a benchmark: without a session bus (no secret store is asked), the Material
// style and one font, so that runs on different machines lay out alike.
inline std::unique_ptr<QGuiApplication> quickBenchApplication(int &argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TavrinBench"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    return app;
}

// The application's scope with its preferences in a folder of its own, an engine that finds the
// application's modules, and a window 900 x 1000 shown on the screen.
struct QuickBenchStage {
    QTemporaryDir dir;
    AppScope scope{AppScope::Options{dir.filePath(QStringLiteral("prefs.ini"))}};
    QQmlEngine engine;
    QQuickWindow window;

    QuickBenchStage() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(900, 1000);
        window.show();
        waitUntil([this] { return window.isExposed(); }, 10'000);
    }
};

// The item that `qml` describes, filling `window`; the caller deletes it.
inline QQuickItem *createView(QQmlEngine &engine, QQuickWindow *window, const QByteArray &qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/view.qml")));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        qFatal("cannot create: %s", qPrintable(component.errorString()));
    }
    item->setParentItem(window->contentItem());
    // Made without a parent, the anchors of the root found nothing to fill.
    item->setSize(window->size());
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

} // namespace tavrin::bench
