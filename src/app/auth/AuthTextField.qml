import QtQuick
import Tavrin.Theme
import Tavrin.Common

// A sign-in form field: the filled text field with its leading icon, an eye button for
// passwords and the message of its validator on the reserved error line.
AppTextField {
    id: field

    property string iconName
    property bool password: false
    property bool hidden: password
    property int inputHints: Qt.ImhNone
    // Returns the message to show, or "" when the value is valid.
    property var validator: null

    function validate() {
        errorText = validator ? validator(text) : ""
        return errorText === ""
    }
    function focusInput() { input.forceActiveFocus() }

    leadingIconName: iconName
    inputMethodHints: inputHints
    echoMode: password && hidden ? TextInput.Password : TextInput.Normal
    trailingIconName: password ? (hidden ? "visibility" : "visibility_off") : ""
    trailingTip: hidden ? "Показать пароль" : "Скрыть пароль"
    onTrailingClicked: hidden = !hidden
}
