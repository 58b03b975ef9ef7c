import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// Stand-in until the shared control is in Tavrin.Common: an icon and a headline, 56 high.
Item {
    id: row

    property string headline
    property string supportingText
    property string leadingIconName
    property bool selected: false
    property int radius: 0

    signal clicked()

    implicitWidth: 280
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 24
        spacing: 16
        Icon {
            visible: row.leadingIconName !== ""
            name: row.leadingIconName
        }
        Text {
            Layout.fillWidth: true
            text: row.headline
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
    }
    StateLayer {
        anchors.fill: parent
        hovered: area.containsMouse
        pressed: area.pressed
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.clicked()
    }
}
