import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common

// The five tabs of the narrow layout; the selected one follows the location.
Rectangle {
    id: bar

    readonly property var tabs: [
        { label: "Меню", icon: "menu", selectedIcon: "menu_open", location: "/collections" },
        { label: "Карточки", icon: "bookmarks", selectedIcon: "bookmarks", location: "/home" },
        { label: "Избранное", icon: "favorite_border", selectedIcon: "favorite", location: "/favorites" },
        { label: "Поиск", icon: "search", selectedIcon: "search", location: "/search" },
        { label: "Настройки", icon: "settings", selectedIcon: "settings", location: "/settings" },
    ]

    implicitHeight: 80
    color: Theme.navigationBarBackground

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: bar.tabs

            delegate: Item {
                id: tab
                required property var modelData
                required property int index
                readonly property bool selected: AppRouter.tabIndex === index

                objectName: "tab" + index
                Layout.fillWidth: true
                Layout.fillHeight: true

                Rectangle {
                    id: indicator
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    width: 64
                    height: 32
                    radius: 16
                    color: tab.selected ? Theme.navigationIndicator : "transparent"
                    Behavior on color { ColorAnimation { duration: 150 } }

                    Icon {
                        anchors.centerIn: parent
                        name: tab.selected ? tab.modelData.selectedIcon : tab.modelData.icon
                        color: tab.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    text: tab.modelData.label
                    textFormat: Text.PlainText
                    font: Theme.labelMedium
                    color: tab.selected ? Theme.onSurface : Theme.onSurfaceVariant
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: AppRouter.go(tab.modelData.location)
                }
            }
        }
    }
}
