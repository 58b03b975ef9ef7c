import QtQuick
import Tavrin.Theme

// A centred note of a viewer (nothing to show, or why it cannot be shown), 24 px of padding.
Item {
    id: root

    property alias text: label.text

    Text {
        id: label
        objectName: "viewerMessage"
        anchors.centerIn: parent
        width: Math.max(0, root.width - 48)
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyLarge
        color: Theme.onSurfaceVariant
    }
}
