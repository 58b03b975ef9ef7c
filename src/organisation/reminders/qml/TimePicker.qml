import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme

// Hours and minutes on two wheels (24-hour clock).
RowLayout {
    id: picker

    property int hour: 9
    property int minute: 0

    spacing: 4

    function pad(n) { return n < 10 ? "0" + n : "" + n }

    component Wheel: Tumbler {
        id: wheel
        Layout.preferredWidth: 64
        Layout.preferredHeight: 120
        visibleItemCount: 3
        wrap: true
        delegate: Component {
            Text {
                required property int index
                required property var modelData
                text: picker.pad(modelData)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.headlineSmall
                color: index === wheel.currentIndex ? Theme.primary : Theme.onSurfaceVariant
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2) * 0.6
            }
        }
    }

    Item { Layout.fillWidth: true }
    Wheel {
        id: hours
        objectName: "hourTumbler"
        model: 24
        currentIndex: picker.hour
        onCurrentIndexChanged: picker.hour = currentIndex
    }
    Text {
        text: ":"
        font: Theme.headlineSmall
        color: Theme.onSurface
    }
    Wheel {
        id: minutes
        objectName: "minuteTumbler"
        model: 60
        currentIndex: picker.minute
        onCurrentIndexChanged: picker.minute = currentIndex
    }
    Item { Layout.fillWidth: true }

    // Outside changes (the quick choices, the initial time) move the wheels.
    onHourChanged: if (hours.currentIndex !== hour) hours.currentIndex = hour
    onMinuteChanged: if (minutes.currentIndex !== minute) minutes.currentIndex = minute
}
