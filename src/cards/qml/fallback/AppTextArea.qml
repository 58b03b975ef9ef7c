import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// Stand-in until the shared control is in Tavrin.Common: the multi-line field, growing with its
// text from `minimumLines` to `maximumLines`.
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
    property alias input: input
    property int minimumLines: 3
    property int maximumLines: 10

    signal trailingClicked()

    readonly property real lineHeight: fontMetrics.height
    readonly property real editorHeight: Math.min(Math.max(input.contentHeight, minimumLines * lineHeight),
                                                  maximumLines * lineHeight)

    implicitWidth: 280
    implicitHeight: box.height + 20

    FontMetrics { id: fontMetrics; font: Theme.bodyLarge }

    Rectangle {
        id: box
        width: parent.width
        height: field.editorHeight + (field.label !== "" ? 30 : 16)
        radius: 4
        color: Theme.surfaceContainerHighest
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: input.activeFocus ? 2 : 1
            color: input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        }
        Text {
            x: 16
            y: 6
            text: field.label
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        }
        Flickable {
            id: flick
            x: 16
            y: field.label !== "" ? 22 : 8
            width: parent.width - 32
            height: field.editorHeight
            contentHeight: input.contentHeight
            clip: true
            TextArea.flickable: TextArea {
                id: input
                objectName: field.objectName !== "" ? field.objectName + "Input" : ""
                focus: true
                padding: 0
                background: null
                wrapMode: TextEdit.Wrap
                font: Theme.bodyLarge
                color: Theme.onSurface
                placeholderText: field.placeholderText
                placeholderTextColor: Theme.onSurfaceVariant
                selectByMouse: true
            }
        }
    }
}
