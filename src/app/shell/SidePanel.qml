import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common
import Tavrin.OrganisationCore
import Tavrin.Organisation

// The left panel of the wide layout: the user, the sections with their counts, and the
// collections.
Rectangle {
    id: panel

    color: Theme.surfaceContainerLow

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            spacing: 12

            Rectangle {
                objectName: "avatar"
                width: 36
                height: 36
                radius: 18
                color: Theme.primaryContainer
                Text {
                    anchors.centerIn: parent
                    text: Shell.avatarLetter
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onPrimaryContainer
                }
            }
            Text {
                Layout.fillWidth: true
                text: "Tavrin"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.titleLarge
                color: Theme.onSurface
            }
        }

        Item { Layout.preferredHeight: 8 }

        Repeater {
            model: Shell.sidePanelRows
            delegate: NavMenuItem {
                required property string label
                required property string icon
                required property string location
                required property bool hasCount
                required property int count
                required property bool selected

                objectName: "nav:" + location
                Layout.fillWidth: true
                iconName: icon
                text: label
                countVisible: hasCount
                countValue: count
                isSelected: selected
                onTapped: {
                    CollectionPanel.clearSelection()
                    AppRouter.go(location)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 11
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.bottomMargin: 4
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: "Коллекции"
                textFormat: Text.PlainText
                font: Theme.labelMedium
                color: Theme.onSurfaceVariant
            }
            IconButton {
                objectName: "collapseAllButton"
                iconName: "unfold_less"
                iconSize: 20
                tip: "Свернуть всё"
                onClicked: CollectionPanel.collapseAll()
            }
            IconButton {
                objectName: "newCollectionButton"
                iconName: "add"
                iconSize: 20
                tip: "Новая коллекция"
                onClicked: Editors.showCollectionEditDialog(null, null)
            }
        }

        CollectionTree {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
