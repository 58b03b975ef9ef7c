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
        scrolled: !flickable.atYBeginning
        IconButton {
            objectName: "newCollectionButton"
            iconName: "add"
            tip: "Новая коллекция"
            onClicked: Editors.showCollectionEditDialog(null, null)
        }
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column
            // The view's width, not the content item's (which follows the children): the
            // centred empty state depends on it.
            width: flickable.width
            spacing: 0

            Repeater {
                model: Shell.menuRows
                delegate: SideMenuItem {
                    // The whole row of the model: "icon" is also a property of the row itself.
                    required property var model

                    objectName: "menu:" + model.location
                    Layout.fillWidth: true
                    iconName: model.icon
                    text: model.label
                    countValue: model.hasCount ? model.count : 0
                    onTapped: AppRouter.go(model.location)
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
