import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A titled list of names with their counts and a bar each, the first bar full and the others in
// proportion to it. Nothing is shown for an empty list.
SurfaceCard {
    id: card

    property string title
    // [{name, count, share}]
    property var entries: []

    visible: entries.length > 0
    implicitHeight: visible ? column.implicitHeight + 2 * padding : 0

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: card.padding
        spacing: 0

        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            text: card.title
            textFormat: Text.PlainText
            font: Theme.titleMedium
            color: Theme.onSurface
        }
        Repeater {
            model: card.entries

            RowLayout {
                id: entryRow

                required property var modelData

                objectName: "topEntry:" + modelData.name
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 8

                Text {
                    Layout.preferredWidth: 140
                    Layout.maximumWidth: 140
                    text: entryRow.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodyMedium
                    color: Theme.onSurface
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 8
                    radius: 4
                    color: Theme.surfaceContainerHighest

                    Rectangle {
                        objectName: "bar"
                        width: parent.width * entryRow.modelData.share
                        height: parent.height
                        radius: 4
                        color: Theme.primary
                    }
                }
                Text {
                    objectName: "entryCount"
                    text: String(entryRow.modelData.count)
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
