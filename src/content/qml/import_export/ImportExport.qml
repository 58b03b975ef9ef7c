pragma Singleton
import QtQuick
import Tavrin.Common
import Tavrin.ContentCore

// The settings tiles' entry points: each action is one call. The dialogs and the progress card
// are made in the window's dialog host on first use.
QtObject {
    id: actions

    readonly property Component hostComponent: Component { ImportExportHost {} }
    readonly property Component formatDialog: Component { ExportFormatDialog {} }
    property Item host: null

    function ensureHost() {
        if (!host && Dialogs.host)
            host = hostComponent.createObject(Dialogs.host)
        return host !== null
    }

    // "Импорт закладок"
    function importBookmarks() {
        if (ensureHost())
            ImportExportActions.importBookmarks()
    }

    // "Импорт чата Telegram"
    function importChatExport() {
        if (ensureHost())
            ImportExportActions.importChatExport()
    }

    // "Экспорт закладок": the format first, then the place.
    function exportBookmarks() {
        if (!ensureHost() || ImportExportActions.busy)
            return
        Dialogs.openDialog(formatDialog, {}, function (format) {
            if (format)
                ImportExportActions.exportBookmarks(format)
        })
    }
}
