import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A centred modal dialog holding one content item: outer margin 24, corner radius 20, at most
// 560 wide and 0.9 of the window height; taller content scrolls.
Popup {
    id: dialog

    property Item contentView
    property var result: undefined
    property int maximumWidth: 560

    parent: Overlay.overlay
    modal: true
    focus: true
    dim: true
    // Material 3's scrim: black at 32 % in both themes.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    anchors.centerIn: parent
    width: Math.min(maximumWidth, (parent ? parent.width : 0) - 48)
    height: Math.min(contentView ? contentView.implicitHeight : 0,
                     Math.min((parent ? parent.height : 0) - 48, (parent ? parent.height : 0) * 0.9))
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 20
    }

    contentItem: PopupScroller {
        contentView: dialog.contentView
    }
}
