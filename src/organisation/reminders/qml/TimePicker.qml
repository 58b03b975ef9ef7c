import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// Hours and minutes of a 24-hour clock, each with a step up and a step down (wrapping around);
// the mouse wheel over a field steps it too.
RowLayout {
    id: picker

    property int hour: 9
    property int minute: 0

    spacing: 8

    function pad(n) { return n < 10 ? "0" + n : "" + n }
    function stepHour(delta) { hour = (hour + delta + 24) % 24 }
    function stepMinute(delta) { minute = (minute + delta + 60) % 60 }

    component Field: ColumnLayout {
        id: field
        property string name
        property string label
        property string value
        signal stepped(int delta)
        spacing: 0

        IconButton {
            objectName: field.name + "Up"
            Layout.alignment: Qt.AlignHCenter
            iconName: "expand_less"
            tip: "Больше"
            onClicked: field.stepped(1)
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 56
            radius: 8
            color: Theme.surfaceContainerHighest

            Text {
                objectName: field.name + "Value"
                anchors.centerIn: parent
                text: field.value
                textFormat: Text.PlainText
                font: Theme.headlineSmall
                color: Theme.onSurface
            }
            WheelHandler {
                onWheel: function (event) { field.stepped(event.angleDelta.y > 0 ? 1 : -1) }
            }
        }
        IconButton {
            objectName: field.name + "Down"
            Layout.alignment: Qt.AlignHCenter
            iconName: "expand_more"
            tip: "Меньше"
            onClicked: field.stepped(-1)
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: field.label
            textFormat: Text.PlainText
            font: Theme.labelSmall
            color: Theme.onSurfaceVariant
        }
    }

    Item { Layout.fillWidth: true }
    Field {
        name: "hour"
        label: "часы"
        value: picker.pad(picker.hour)
        onStepped: delta => picker.stepHour(delta)
    }
    Text {
        Layout.bottomMargin: 16
        text: ":"
        font: Theme.headlineSmall
        color: Theme.onSurface
    }
    Field {
        name: "minute"
        label: "минуты"
        value: picker.pad(picker.minute)
        onStepped: delta => picker.stepMinute(delta)
    }
    Item { Layout.fillWidth: true }
}
