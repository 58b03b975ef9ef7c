import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A titled panel for a screen that is not built yet.
Item {
    id: panel

    property string title

    signal finished(var result)

    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: panel.title
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: "Этот раздел ещё в разработке."
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        TextButton {
            objectName: "closeButton"
            Layout.alignment: Qt.AlignRight
            text: "Закрыть"
            onClicked: panel.finished(undefined)
        }
    }
}
