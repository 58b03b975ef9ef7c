import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One rule of the auto-tag rules page: its name (struck through while off), what it tests and
// the tags it adds; a switch and a delete button at the end. A tap opens the editor.
SurfaceCard {
    id: tile

    property string ruleId
    property string name
    property bool ruleEnabled: true
    property string summary
    property var tags: []

    signal tapped()
    signal toggleRequested()
    signal deleteRequested()

    implicitHeight: content.implicitHeight + 24

    // Puts the switch back on the rule's value (after a failed change).
    function restoreSwitch() {
        toggle.checked = Qt.binding(function () { return tile.ruleEnabled })
    }

    onRuleEnabledChanged: restoreSwitch()

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "ruleName"
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Qt.font({ family: Theme.bodyLarge.family, pixelSize: Theme.bodyLarge.pixelSize,
                                weight: Font.Medium, strikeout: !tile.ruleEnabled })
                color: tile.ruleEnabled ? Theme.onSurface : Theme.onSurfaceVariant
            }
            Text {
                objectName: "ruleSummary"
                Layout.fillWidth: true
                text: tile.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
            Flow {
                Layout.fillWidth: true
                spacing: 4
                visible: tile.tags.length > 0

                Repeater {
                    model: tile.tags
                    Rectangle {
                        required property string modelData
                        width: chipText.implicitWidth + 12
                        height: chipText.implicitHeight + 4
                        radius: 6
                        color: Theme.secondaryContainer
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: "#" + parent.modelData
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.onSecondaryContainer
                        }
                    }
                }
            }
        }
        AppSwitch {
            id: toggle
            objectName: "ruleSwitch"
            checked: tile.ruleEnabled
            Accessible.name: tile.name
            // The switch shows the new value while the change is on its way; the rule's value
            // takes over again once the list changed, or went back after a failure.
            onClicked: tile.toggleRequested()
        }
        IconButton {
            objectName: "deleteRule"
            iconName: "delete"
            tip: "Удалить"
            onClicked: tile.deleteRequested()
        }
    }
}
