import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// "Обновление превью": the progress of the refresh of missing previews. "Отмена" stops it after
// the batch in flight; "В фоне" only closes the dialog. It closes itself when the run ends.
Item {
    id: dialog

    signal finished(var result)

    objectName: "previewRefreshDialog"
    // Only its buttons close it, not a tap beside it.
    readonly property bool dismissable: false
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    Connections {
        target: PreviewRefresh
        function onRunFinished() { dialog.finished(undefined) }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Обновление превью"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        ProgressBar {
            objectName: "previewProgress"
            Layout.fillWidth: true
            indeterminate: PreviewRefresh.total === 0
            from: 0
            to: Math.max(1, PreviewRefresh.total)
            value: PreviewRefresh.done
        }
        Text {
            objectName: "previewProgressText"
            Layout.fillWidth: true
            text: PreviewRefresh.done + " из " + PreviewRefresh.total
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "cancelPreviewRefresh"
                text: "Отмена"
                onClicked: {
                    PreviewRefresh.cancel()
                    dialog.finished(false)
                }
            }
            FilledButton {
                objectName: "backgroundPreviewRefresh"
                text: "В фоне"
                onClicked: dialog.finished(true)
            }
        }
    }
}
