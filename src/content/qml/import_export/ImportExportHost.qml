import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The views of the import and export actions: the open and save dialogs their picker asks for,
// and a progress card above the window's content while an action runs (the window stays usable).
Item {
    id: host

    anchors.fill: parent

    FileDialog {
        id: openDialog
        objectName: "importFileDialog"
        title: "Выберите файл"
        fileMode: FileDialog.OpenFile
        onAccepted: ImportExportActions.picker.accept(selectedFile)
        onRejected: ImportExportActions.picker.cancel()
    }

    FileDialog {
        id: saveDialog
        objectName: "exportFileDialog"
        title: "Сохранить файл"
        fileMode: FileDialog.SaveFile
        onAccepted: ImportExportActions.picker.accept(selectedFile)
        onRejected: ImportExportActions.picker.cancel()
    }

    Connections {
        target: ImportExportActions.picker
        function onRequested(nameFilters) {
            openDialog.nameFilters = nameFilters
            openDialog.open()
        }
        function onSaveRequested(suggestedName) {
            saveDialog.selectedFile = saveDialog.currentFolder + "/" + suggestedName
            saveDialog.open()
        }
    }

    Rectangle {
        id: card
        objectName: "importExportProgress"
        visible: ImportExportActions.busy && !ImportExportActions.picker.waiting
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 88
        width: Math.min(420, parent.width - 32)
        height: column.implicitHeight + 32
        radius: 12
        color: Theme.surfaceContainerHigh
        border.color: Theme.outlineVariant

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            Text {
                Layout.fillWidth: true
                text: ImportExportActions.title
                textFormat: Text.PlainText
                font: Theme.titleMedium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            ProgressBar {
                objectName: "importExportProgressBar"
                Layout.fillWidth: true
                from: 0
                to: 1
                indeterminate: ImportExportActions.progress < 0
                value: Math.max(0, ImportExportActions.progress)
            }
            Text {
                objectName: "importExportProgressText"
                Layout.fillWidth: true
                text: ImportExportActions.progressText
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
    }
}
