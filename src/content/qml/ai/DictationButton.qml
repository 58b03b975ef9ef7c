import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The microphone button of a text field: a microphone while idle, a stop icon in the error colour
// while recording, a small progress circle (not pressable) while the recording is recognised. The
// recognised text comes out through `recognized`.
Item {
    id: button

    readonly property alias dictation: dictationState

    signal recognized(string text)

    objectName: "dictationButton"
    implicitWidth: 48
    implicitHeight: 48

    DictationState {
        id: dictationState
        onRecognized: function (text) { button.recognized(text) }
    }

    IconButton {
        id: press
        objectName: "dictationPress"
        anchors.centerIn: parent
        visible: !dictationState.transcribing
        iconName: dictationState.recording ? "stop" : "mic"
        iconColor: dictationState.recording ? Theme.error : Theme.onSurfaceVariant
        tip: dictationState.recording ? "Остановить запись" : "Надиктовать"
        focusPolicy: Qt.NoFocus
        onClicked: dictationState.toggle()
    }
    BusyIndicator {
        objectName: "dictationProgress"
        anchors.centerIn: parent
        // 20 pixels of circle inside 12 pixels of padding.
        width: 20 + 24
        height: 20 + 24
        padding: 12
        visible: dictationState.transcribing
        running: visible
    }
}
