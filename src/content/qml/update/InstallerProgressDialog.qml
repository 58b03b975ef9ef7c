import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The download of an update: indeterminate until the size is known, then the share received.
// It is not dismissed by a tap outside; "Отмена" stops the download.
Item {
    id: dialog

    // Read by the dialog host: only the download's end or "Отмена" closes this dialog.
    readonly property bool dismissable: false

    signal finished(var result)

    objectName: "installerProgressDialog"
    implicitWidth: 400
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            text: Updates.downloadTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        ProgressBar {
            objectName: "installerProgressBar"
            Layout.fillWidth: true
            indeterminate: Updates.progress <= 0
            value: Updates.progress
        }
        Text {
            objectName: "installerProgressLabel"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: Updates.progressLabel
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "installerCancel"
                text: "Отмена"
                onClicked: Updates.cancelDownload()
            }
        }
    }
}
