// Qt Quick tests: the QML components and views, offscreen, inside a real application scope.

#include "app/app_scope.h"

#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // accent 2 and dark mode stored before start: the root view must come up with them.
        const QString file = m_dir.filePath(QStringLiteral("prefs.ini"));
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(QStringLiteral("accent_index"), 2);
            settings.setValue(QStringLiteral("theme_mode"), 2);
        }
        m_scope = std::make_unique<tavrin::AppScope>(tavrin::AppScope::Options{file});
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void cleanupTestCase() { m_scope.reset(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<tavrin::AppScope> m_scope;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml, Setup)
#include "tst_qml.moc"
