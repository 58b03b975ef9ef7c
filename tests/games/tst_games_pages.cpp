// Qt Quick tests of the games' pages: the hub's two layouts, and each game played by keyboard and
// pointer, offscreen, on the games' own scope.

#include "games_quick_scope.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_GamesCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_GamesPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { m_scope = std::make_unique<tavrin::test::GamesQuickScope>(); }
    void qmlEngineAvailable(QQmlEngine *engine) { tavrin::test::GamesQuickScope::prepareEngine(*engine); }
    void cleanupTestCase() { m_scope.reset(); }

private:
    std::unique_ptr<tavrin::test::GamesQuickScope> m_scope;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_games_pages, Setup)
#include "tst_games_pages.moc"
