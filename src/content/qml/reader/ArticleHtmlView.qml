import QtQuick
import Tavrin.ContentCore

// The archived HTML of a page as Qt's rich-text engine draws it (already reduced to what it draws
// well): selectable and copyable; a tapped link is reported, never followed here. Pictures the page
// gave no size keep their own, up to the column's width.
TextEdit {
    id: view

    signal linkTapped(string link)

    readOnly: true
    selectByMouse: true
    persistentSelection: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    onLinkActivated: (link) => view.linkTapped(link)

    RichTextImageFit {
        document: view.textDocument
        maxWidth: Math.floor(view.width - view.leftPadding - view.rightPadding)
    }

    HoverHandler {
        cursorShape: view.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
