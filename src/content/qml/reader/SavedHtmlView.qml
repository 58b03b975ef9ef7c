import QtQuick
import Tavrin.Theme
import Tavrin.ContentCore

// The saved copy's HTML at 16 px: paragraphs at line height 1.5, links in the primary colour,
// code blocks on the surface-container colour.
ArticleHtmlView {
    id: view

    property string html

    text: html === "" ? "" : SavedCopyPageState.styleSheet(Theme.primary, Theme.surfaceContainer) + html
    color: Theme.onSurface
    selectionColor: Theme.primaryContainer
    selectedTextColor: Theme.onPrimaryContainer
    font.pixelSize: 16
}
