import QtQuick
import Tavrin.ContentCore

// The actions of the settings tiles whose tools live elsewhere: the one place where each tool's
// call goes once that tool exists. Until then a tile shows the "not yet" panel named after it.
QtObject {
    // Shows the "not yet" panel with a title; given by the screen.
    property var notBuilt: function (title) {}
    // Starts the refresh of missing previews; given by the application.
    property var refreshPreviews: null
    // The settings screen: answers that come after it was left show nothing.
    property Item screen: null

    function importBookmarks() { ImportExport.importBookmarks() }
    function exportBookmarks() { ImportExport.exportBookmarks() }
    function importChatExport() { ImportExport.importChatExport() }
    function refreshMissingPreviews() {
        if (refreshPreviews)
            refreshPreviews()
        else
            notBuilt("Обновить превью карточек")
    }
    function checkForUpdates() { Updates.checkFromSettings(screen) }
}
