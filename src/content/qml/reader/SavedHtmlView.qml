import QtQuick
import Tavrin.Theme

// The saved copy's HTML at 16 px under its style sheet (paragraphs at line height 1.5, links in
// the primary colour, code blocks on the surface-container colour).
ArticleHtmlView {
    id: view

    property string html
    // From SavedCopyPageState.styleSheet() with the theme's colours.
    property string styleSheet

    text: html === "" ? "" : styleSheet + html
    color: Theme.onSurface
    selectionColor: Theme.primaryContainer
    selectedTextColor: Theme.onPrimaryContainer
    font.pixelSize: 16
}
