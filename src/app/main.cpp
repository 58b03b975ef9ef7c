// Start-up: prepares the platform services in order and shows the root view in the one
// provider scope.

#include "app/app_scope.h"
#include "common/relative_time.h"

#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppPlugin)

namespace {

// The toolkit's own texts (dialog buttons, context menus) in Russian.
void installToolkitTranslations(QGuiApplication &app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtdeclarative"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Russian), QString::fromLatin1(catalogue), QStringLiteral("_"),
                             folder)) {
            QGuiApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

} // namespace

int main(int argc, char *argv[]) {
    // 1. The UI toolkit, before any other platform call.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavrin"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrin"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // 2. Edge-to-edge system UI has no meaning on the desktop: nothing to ask for.

    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));

    // The provider scope: made first because it owns the formatter and the services below.
    tavrin::AppScope scope(tavrin::AppScope::Options{qEnvironmentVariable("TAVRIN_PREFERENCES_FILE")});

    // 3. Russian everywhere: relative times, the locale of formatting and the toolkit's texts.
    tavrin::useRussianRelativeTime(scope.relativeTime());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installToolkitTranslations(app);

    // 4. The PDF engine (QtPdf) needs no initialisation of its own.

    // 8. The root view inside the scope.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrin/App/AppRoot.qml")));
    return QGuiApplication::exec();
}
