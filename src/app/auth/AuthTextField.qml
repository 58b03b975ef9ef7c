import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A filled text field with a leading icon, an optional eye button for passwords and the message
// of its validator under it.
ColumnLayout {
    id: field

    property alias text: input.text
    property string label
    property string iconName
    property bool password: false
    property bool hidden: password
    property int inputHints: Qt.ImhNone
    // Returns the message to show, or "" when the value is valid.
    property var validator: null
    property string errorText: ""

    signal accepted()

    spacing: 4

    function validate() {
        errorText = validator ? validator(input.text) : ""
        return errorText === ""
    }
    function focusInput() { input.forceActiveFocus() }

    TextField {
        id: input
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        placeholderText: field.label
        inputMethodHints: field.inputHints
        echoMode: field.password && field.hidden ? TextInput.Password : TextInput.Normal
        leftPadding: 48
        rightPadding: field.password ? 48 : 16
        Material.accent: field.errorText !== "" ? Theme.error : Theme.primary
        onAccepted: field.accepted()

        Icon {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            size: 20
        }
        IconButton {
            objectName: field.objectName + "Eye"
            visible: field.password
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: field.hidden ? "visibility" : "visibility_off"
            iconSize: 20
            onClicked: field.hidden = !field.hidden
        }
    }
    Text {
        objectName: field.objectName + "Error"
        visible: field.errorText !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 16
        text: field.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.error
    }
}
