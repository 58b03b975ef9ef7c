import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme
import Tavrin.Common

// The only view above the router: window, theme, locale and the hosts of snack bars and
// dialogs.
ApplicationWindow {
    id: window
    objectName: "appRoot"

    width: 1200
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Tavrin"

    color: Theme.background
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onSurface

    // The page area; the router fills it.
    Item {
        id: pageArea
        objectName: "pageArea"
        anchors.fill: parent

        Column {
            anchors.centerIn: parent
            spacing: 12

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                source: "qrc:/qt/qml/Tavrin/App/assets/logo_512.png"
                sourceSize: Qt.size(96, 96)
                width: 96
                height: 96
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tavrin"
                textFormat: Text.PlainText
                font: Theme.headlineLarge
                color: Theme.onSurface
            }
        }
    }

    DialogHost { }
    SnackBarHost { }
}
