import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// Stand-in until the shared control is in Tavrin.Common: a filled field with a label above the
// text, a leading icon and a trailing action.
FocusScope {
    id: field

    property alias text: input.text
    property string label
    property string leadingIconName
    property string trailingIconName
    property string trailingTip
    property string errorText
    property string supportingText
    property string placeholderText
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input

    signal accepted()
    signal trailingClicked()

    implicitWidth: 280
    implicitHeight: 56 + 20

    Rectangle {
        id: box
        width: parent.width
        height: 56
        radius: 4
        color: Theme.surfaceContainerHighest
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: input.activeFocus ? 2 : 1
            color: input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        }
        Icon {
            id: leading
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: field.leadingIconName !== ""
            name: field.leadingIconName
        }
        Text {
            x: input.x
            y: 6
            text: field.label
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        }
        TextField {
            id: input
            objectName: field.objectName !== "" ? field.objectName + "Input" : ""
            x: leading.visible ? 52 : 16
            y: 22
            width: parent.width - x - (trailing.visible ? 48 : 16)
            height: 30
            focus: true
            padding: 0
            background: null
            font: Theme.bodyLarge
            color: Theme.onSurface
            placeholderText: field.placeholderText
            placeholderTextColor: Theme.onSurfaceVariant
            selectByMouse: true
            onAccepted: field.accepted()
        }
        IconButton {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: field.trailingIconName !== ""
            iconName: field.trailingIconName
            tip: field.trailingTip
            onClicked: field.trailingClicked()
        }
    }
}
