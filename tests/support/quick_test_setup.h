#pragma once

// What the setup object of every Qt Quick test prepares the same way: a folder of the run's own
// holding the preferences file and the image cache, the application scope on those preferences,
// and the engine prepared as the application prepares its own (the static modules' import path
// and the disk-cached image loading).

#include "app/app_scope.h"
#include "common/image_cache_factory.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class QQmlEngine;

namespace tavrin::test {

class QuickTestSetup {
public:
    QuickTestSetup();

    QuickTestSetup(const QuickTestSetup &) = delete;
    QuickTestSetup &operator=(const QuickTestSetup &) = delete;

    QString preferencesFile() const;

    // A preference the scope finds stored when it starts (call before createScope).
    void storePreference(const QString &key, const QVariant &value) const;
    // The dark theme stored when TAVRIN_DARK=1, for screenshots of the dark theme.
    void storeDarkThemeOnRequest() const;

    // The scope on the folder's preferences, with the build's backend and AI service.
    std::unique_ptr<AppScope> createScope() const;
    // The scope on the folder's preferences with `backend` (and `ai`) in place of the build's.
    std::unique_ptr<AppScope> createScope(const BackendConfig &backend,
                                          const AiServiceConfig &ai = AiServiceConfig::fromBuild()) const;

    // For the setup object's qmlEngineAvailable.
    void prepareEngine(QQmlEngine &engine);

private:
    QTemporaryDir m_dir;
    // Outlives every engine of the run: the setup object outlives them.
    ImageCacheFactory m_imageCache;
};

} // namespace tavrin::test
