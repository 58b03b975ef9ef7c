import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Переименовать тег": one field prefilled with the tag; finishes with the typed text without
// surrounding blanks, or with nothing when cancelled.
Item {
    id: dialog

    property string tag

    signal finished(var result)

    objectName: "tagRenameDialog"
    implicitHeight: column.implicitHeight + 48

    function submit() {
        dialog.finished(field.text.trim())
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Переименовать тег"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Icon { name: "label"; size: 20 }
            TextField {
                id: field
                objectName: "newTagName"
                Layout.fillWidth: true
                text: dialog.tag
                placeholderText: "Новое название"
                selectByMouse: true
                focus: true
                Component.onCompleted: { forceActiveFocus(); selectAll() }
                onAccepted: dialog.submit()
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "cancelRename"
                text: "Отмена"
                onClicked: dialog.finished(undefined)
            }
            FilledButton {
                objectName: "confirmRename"
                text: "Переименовать"
                onClicked: dialog.submit()
            }
        }
    }
}
