import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme

// The top bar of a page: surface background, title on the left, actions on the right.
ToolBar {
    id: bar

    property string title
    // True while the page under the bar is scrolled away from its top: the bar then takes the
    // raised surface colour, as Material 3 shows elevation.
    property bool scrolled: false
    default property alias actions: actionRow.data

    implicitHeight: 64
    Material.elevation: 0
    background: Rectangle {
        color: bar.scrolled ? Theme.surfaceContainer : Theme.appBarBackground
        Behavior on color { ColorAnimation { duration: 150 } }
    }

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
