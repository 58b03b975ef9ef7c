import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common
import Tavrin.Organisation

// "/collections", the first tab of the narrow layout: the sections and the collections.
Page {
    id: screen
    objectName: "menuScreen"

    property var page: ({})

    background: Rectangle { color: Theme.background }

    header: AppBar {
        title: "Меню"
        IconButton {
            objectName: "newCollectionButton"
            iconName: "add"
            tip: "Новая коллекция"
            onClicked: Editors.showCollectionEditDialog(null, null)
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Repeater {
                model: Shell.menuRows
                delegate: SideMenuItem {
                    required property string label
                    required property string icon
                    required property string location
                    required property bool hasCount
                    required property int count

                    objectName: "menu:" + location
                    Layout.fillWidth: true
                    iconName: icon
                    text: label
                    countValue: hasCount ? count : 0
                    onTapped: AppRouter.go(location)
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
            Text {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                text: "Мои коллекции"
                textFormat: Text.PlainText
                font: Theme.titleSmall
                color: Theme.onSurface
            }

            CollectionMenuList {
                Layout.fillWidth: true
                onCreateRequested: Editors.showCollectionEditDialog(null, null)
            }
        }
    }
}
