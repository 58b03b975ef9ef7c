import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme

// The top bar of a page: surface background, title on the left, actions on the right.
ToolBar {
    id: bar

    property string title
    default property alias actions: actionRow.data

    implicitHeight: 64
    Material.elevation: 0
    background: Rectangle { color: Theme.appBarBackground }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 8

        Text {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.appBarTitle
            color: Theme.appBarForeground
        }
        RowLayout {
            id: actionRow
            spacing: 0
        }
    }
}
