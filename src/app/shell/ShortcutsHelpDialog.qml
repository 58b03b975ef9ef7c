import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Горячие клавиши": one row per key of the shell, then "Закрыть".
Item {
    id: dialog

    // [{ keys, title, description }]
    property var entries: []

    signal finished(var result)

    objectName: "shortcutsHelpDialog"
    implicitWidth: 460 + 48
    // Its body scrolls on its own between a fixed title and fixed buttons.
    readonly property bool scrollsItself: true
    implicitHeight: header.implicitHeight + rows.contentHeight + closeRow.implicitHeight + 24 + 16 + 16 + 24

    RowLayout {
        id: header
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12
        Icon {
            name: "keyboard"
            size: 24
            color: Theme.primary
        }
        Text {
            Layout.fillWidth: true
            text: "Горячие клавиши"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
    }
    ListView {
        id: rows
        objectName: "shortcutRows"
        x: 24
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: closeRow.top
        anchors.bottomMargin: 16
        width: parent.width - 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.entries
        ScrollBar.vertical: ScrollBar { }
        delegate: Item {
            required property var modelData
            objectName: "shortcutRow"
            width: ListView.view.width
            height: row.implicitHeight + 12

            RowLayout {
                id: row
                y: 6
                width: parent.width
                spacing: 16
                Rectangle {
                    Layout.minimumWidth: 120
                    Layout.preferredWidth: Math.max(120, keys.implicitWidth + 20)
                    Layout.preferredHeight: keys.implicitHeight + 12
                    radius: 6
                    color: Theme.surfaceContainer
                    border.width: 1
                    border.color: Theme.outlineVariant
                    Text {
                        id: keys
                        anchors.centerIn: parent
                        text: modelData.keys
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodyLarge
                        color: Theme.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
    RowLayout {
        id: closeRow
        x: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: parent.width - 48
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "shortcutsCloseButton"
            text: "Закрыть"
            onClicked: dialog.finished(undefined)
        }
    }
}
