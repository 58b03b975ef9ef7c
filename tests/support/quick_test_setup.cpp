/*
 * Gives each test run a temporary folder holding a preferences INI file and an image cache. It
 * creates application scopes reading those preferences and prepares QML engines with the import
 * path and the cache.
 */
#include "support/quick_test_setup.h"

#include <QQmlEngine>
#include <QSettings>

namespace tavrin::test {

// m_dir is declared before m_imageCache, so the folder already exists when the cache path is taken
// from it.
QuickTestSetup::QuickTestSetup()
    : m_imageCache(m_dir.filePath(QStringLiteral("image-cache"))) {}

QString QuickTestSetup::preferencesFile() const {
    return m_dir.filePath(QStringLiteral("prefs.ini"));
}

void QuickTestSetup::storePreference(const QString &key, const QVariant &value) const {
    QSettings settings(preferencesFile(), QSettings::IniFormat);
    // The QSettings is destroyed when the call ends, which writes the value to the file before a
    // scope reads it.
    settings.setValue(key, value);
}

void QuickTestSetup::storeDarkThemeOnRequest() const {
    if (qEnvironmentVariable("TAVRIN_DARK") == QStringLiteral("1")) {
        storePreference(QStringLiteral("theme_mode"), 2);
    }
}

std::unique_ptr<AppScope> QuickTestSetup::createScope() const {
    return std::make_unique<AppScope>(AppScope::Options{preferencesFile()});
}

std::unique_ptr<AppScope> QuickTestSetup::createScope(const BackendConfig &backend,
                                                      const AiServiceConfig &ai) const {
    return std::make_unique<AppScope>(AppScope::Options{preferencesFile(), backend, ai});
}

void QuickTestSetup::prepareEngine(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageCache(engine, m_imageCache);
}

} // namespace tavrin::test
