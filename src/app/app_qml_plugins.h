#pragma once
// The static QML modules the application's views need. Every executable that loads the root view
// (the application, its Qt Quick tests and benchmarks) includes this once, so a new module is
// added in one place.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_RemindersCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_RemindersPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_OrganisationCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_OrganisationPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_GamesCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_GamesPlugin)
