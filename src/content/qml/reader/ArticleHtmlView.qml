import QtQuick

// The archived HTML of a page as Qt's rich-text engine draws it (already reduced to what it draws
// well): selectable and copyable; a tapped link is reported, never followed here.
TextEdit {
    id: view

    signal linkTapped(string link)

    readOnly: true
    selectByMouse: true
    persistentSelection: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    onLinkActivated: (link) => view.linkTapped(link)

    HoverHandler {
        cursorShape: view.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
