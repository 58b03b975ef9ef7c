import QtQuick
import QtQuick.Layouts
import Tavrin.Theme

// The filled field decoration shared by the single- and multi-line text fields: a container with
// rounded top corners and an active indicator below, a label that rests inside the field while it
// is empty and floats above the text otherwise, leading and trailing icons, and a line below for
// the error or supporting text that is always reserved, so a form does not jump when an error
// appears.
Item {
    id: frame

    // The editor (TextField or TextArea) is placed in the content area.
    default property alias content: contentArea.data
    property string label
    property string leadingIconName
    property string trailingIconName
    property string trailingTip
    // A control of its own in the trailing place (instead of the trailing icon).
    property Component trailingComponent: null
    readonly property Item trailingItem: trailingLoader.item
    property string errorText
    property string supportingText
    property bool active: false
    property bool hasText: false
    property bool multiline: false
    property real editorHeight: 24
    readonly property bool floated: active || hasText
    readonly property bool hasError: errorText !== ""
    readonly property real labelSpace: label !== "" ? 16 : 0
    readonly property alias contentArea: contentArea

    signal trailingClicked()

    implicitWidth: 280
    implicitHeight: container.height + supportText.anchors.topMargin + supportText.height

    Rectangle {
        id: container
        width: parent.width
        height: Math.max(56, frame.editorHeight + 16 + frame.labelSpace)
        color: Theme.surfaceContainerHighest
        radius: 4
        clip: true

        // Only the top corners are round.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 4
            color: parent.color
        }
        StateLayer {
            hovered: hover.hovered && !frame.active
        }
        HoverHandler { id: hover }

        Icon {
            id: leading
            visible: frame.leadingIconName !== ""
            anchors.left: parent.left
            anchors.leftMargin: 12
            y: frame.multiline ? 16 : (parent.height - height) / 2
            name: frame.leadingIconName
            size: 24
            color: Theme.onSurfaceVariant
        }

        Text {
            id: labelText
            visible: frame.label !== ""
            x: contentArea.x
            width: contentArea.width
            y: frame.floated ? 8 : (frame.multiline ? 16 : (container.height - height) / 2)
            text: frame.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.bodyLarge.family
            font.pixelSize: frame.floated ? Theme.bodySmall.pixelSize : Theme.bodyLarge.pixelSize
            color: frame.hasError ? Theme.error : frame.active ? Theme.primary : Theme.onSurfaceVariant

            Behavior on y { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            Behavior on font.pixelSize { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }

        Item {
            id: contentArea
            anchors.left: leading.visible ? leading.right : parent.left
            anchors.leftMargin: leading.visible ? 16 : 16
            anchors.right: trailing.visible ? trailing.left : trailingLoader.active ? trailingLoader.left : parent.right
            anchors.rightMargin: trailing.visible || trailingLoader.active ? 4 : 16
            y: 8 + frame.labelSpace
            height: frame.editorHeight
        }

        IconButton {
            id: trailing
            objectName: frame.objectName !== "" ? frame.objectName + "Trailing" : ""
            visible: frame.trailingIconName !== ""
            anchors.right: parent.right
            anchors.rightMargin: 4
            y: frame.multiline ? 4 : (parent.height - height) / 2
            iconName: frame.trailingIconName
            iconColor: frame.hasError ? Theme.error : Theme.onSurfaceVariant
            tip: frame.trailingTip
            focusPolicy: Qt.NoFocus
            onClicked: frame.trailingClicked()
        }

        Loader {
            id: trailingLoader
            active: frame.trailingComponent !== null
            sourceComponent: frame.trailingComponent
            anchors.right: parent.right
            anchors.rightMargin: 4
            y: frame.multiline ? 4 : (parent.height - height) / 2
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: frame.active || frame.hasError ? 2 : 1
            color: frame.hasError ? Theme.error : frame.active ? Theme.primary : Theme.onSurfaceVariant
        }
    }

    Text {
        id: supportText
        objectName: frame.objectName !== "" ? frame.objectName + "Error" : ""
        anchors.top: container.bottom
        anchors.topMargin: 4
        x: 16
        width: parent.width - 32
        // One line stays reserved even when there is nothing to say.
        height: Math.max(16, implicitHeight)
        text: frame.hasError ? frame.errorText : frame.supportingText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: frame.hasError ? Theme.error : Theme.onSurfaceVariant
    }
}
