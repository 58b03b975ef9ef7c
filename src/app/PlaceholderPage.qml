import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A page whose screen is not built yet: its title and a short note.
Page {
    id: root

    property var page: ({})

    background: Rectangle { color: Theme.background }

    header: AppBar { title: root.page.title || "" }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "construction"
            size: 48
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "placeholderText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Этот раздел ещё в разработке."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyLarge
            color: Theme.onSurfaceVariant
        }
    }
}
