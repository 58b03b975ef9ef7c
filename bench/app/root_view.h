#pragma once

// The application's root view in a 1280 x 800 window against the local backend, started signed
// out, as the application benchmarks measure it. Run under xvfb-run for the xcb platform.

#include "app/app_scope.h"
#include "common/image_cache_factory.h"
#include "platform/backend/backend_client.h"
#include "test_account.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

namespace tavrin::test {

class RootView {
public:
    explicit RootView(const LocalBackend &backend)
        : m_scope(AppScope::Options{m_dir.filePath(QStringLiteral("prefs.ini")), backend.config})
        , m_imageCache(m_dir.filePath(QStringLiteral("images"))) {
        if (const std::string failure = runTask(m_scope.backend().initialize()); !failure.empty()) {
            throw std::runtime_error("initialize: " + failure);
        }
        if (m_scope.backend().hasSession()) {
            runTask(m_scope.backend().auth().signOut());
        }
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installImageCache(m_engine, m_imageCache);
        m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrin/App/AppRoot.qml")));
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
        if (m_window == nullptr) {
            throw std::runtime_error("the root view did not load");
        }
        m_window->resize(1280, 800);
    }

    AppScope &scope() noexcept { return m_scope; }
    QQmlApplicationEngine &engine() noexcept { return m_engine; }
    QQuickWindow &window() const noexcept { return *m_window; }

private:
    QTemporaryDir m_dir; // first made, last gone: the scope's preferences and the image cache live in it
    AppScope m_scope;
    ImageCacheFactory m_imageCache;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace tavrin::test
