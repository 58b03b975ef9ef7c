import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A filled single-line text field with a floating label, optional leading icon and trailing
// action, and a reserved line for the error or supporting text.
FocusScope {
    id: field

    property alias text: input.text
    property alias label: frame.label
    property alias leadingIconName: frame.leadingIconName
    property alias trailingIconName: frame.trailingIconName
    property alias trailingTip: frame.trailingTip
    property alias errorText: frame.errorText
    property alias supportingText: frame.supportingText
    property string placeholderText
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias readOnly: input.readOnly
    property alias maximumLength: input.maximumLength
    property alias input: input

    signal accepted()
    signal trailingClicked()
    signal textEdited()

    implicitWidth: frame.implicitWidth
    implicitHeight: frame.implicitHeight
    activeFocusOnTab: true

    FieldFrame {
        id: frame
        objectName: field.objectName
        anchors.fill: parent
        active: input.activeFocus
        hasText: input.text !== "" || input.preeditText !== ""
        editorHeight: 24
        onTrailingClicked: field.trailingClicked()

        TextField {
            id: input
            objectName: field.objectName !== "" ? field.objectName + "Input" : ""
            anchors.fill: parent
            focus: true
            padding: 0
            topPadding: 0
            bottomPadding: 0
            leftPadding: 0
            rightPadding: 0
            background: null
            font: Theme.bodyLarge
            color: Theme.onSurface
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            placeholderText: frame.floated || frame.label === "" ? field.placeholderText : ""
            placeholderTextColor: Theme.onSurfaceVariant
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            onAccepted: field.accepted()
            onTextEdited: field.textEdited()
        }
    }
}
