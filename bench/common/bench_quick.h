#pragma once

// What the benchmarks of Qt Quick views share: a view made from QML text inside a window. Only
// for benchmarks that link Qt Quick.

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace tavrin::bench {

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
