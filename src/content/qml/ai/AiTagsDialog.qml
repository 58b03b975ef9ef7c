import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// The tags of "Нейротеги" as filter chips, all chosen at first. Finishes with the chosen tags in
// suggestion order for "Добавить", with nothing for "Отмена".
FocusScope {
    id: dialog

    property var suggestions: []
    property var chosen: suggestions.slice()

    signal finished(var result)

    objectName: "aiTagsDialog"
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 48

    function toggle(tag) {
        const next = dialog.chosen.slice()
        const at = next.indexOf(tag)
        if (at >= 0)
            next.splice(at, 1)
        else
            next.push(tag)
        dialog.chosen = next
    }
    function chosenInOrder() {
        return dialog.suggestions.filter(function (tag) { return dialog.chosen.indexOf(tag) >= 0 })
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Нейротеги"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            // Rows 4 apart, chips 8 apart.
            Repeater {
                model: dialog.suggestions
                delegate: Item {
                    required property string modelData
                    required property int index
                    width: tagChip.implicitWidth
                    height: tagChip.implicitHeight - 4
                    AppChip {
                        id: tagChip
                        objectName: "aiTagChip" + index
                        text: modelData
                        checkable: true
                        checked: dialog.chosen.indexOf(modelData) >= 0
                        onClicked: dialog.toggle(modelData)
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "aiTagsCancelButton"
                text: "Отмена"
                onClicked: dialog.finished(undefined)
            }
            FilledButton {
                objectName: "aiTagsAddButton"
                text: "Добавить"
                onClicked: dialog.finished(dialog.chosenInOrder())
            }
        }
    }
}
