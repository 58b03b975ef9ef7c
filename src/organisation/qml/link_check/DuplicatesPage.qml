import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// "/duplicates": groups of cards with the same address. Of each group the oldest card stays and
// the others go to the trash; all groups at once only after the user confirmed.
Page {
    id: root

    property var page: ({})
    readonly property alias pageState: duplicatesState

    objectName: "duplicatesPage"
    background: Rectangle { color: Theme.background }

    function askTrashAll() {
        return Dialogs.openDialog(confirmDialog, {
            title: "Убрать все дубли",
            question: duplicatesState.trashAllQuestion(),
            confirmText: "В корзину"
        }, function (result) {
            if (result === true)
                duplicatesState.trashAll()
        })
    }

    DuplicatesPageState { id: duplicatesState }
    Component { id: confirmDialog; CollectionConfirmDialog {} }

    header: AppBar { title: "Дубликаты" }

    BusyIndicator {
        objectName: "duplicatesLoading"
        anchors.centerIn: parent
        running: duplicatesState.status === DuplicatesPageState.Loading
        visible: running
    }
    Text {
        objectName: "duplicatesError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: duplicatesState.status === DuplicatesPageState.Error
        text: duplicatesState.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Theme.bodyLarge
        color: Theme.error
    }
    Text {
        objectName: "duplicatesEmpty"
        anchors.centerIn: parent
        visible: duplicatesState.status === DuplicatesPageState.Empty
        text: "Дубликатов нет 🎉"
        textFormat: Text.PlainText
        font: Theme.bodyLarge
        color: Theme.onSurfaceVariant
    }

    ColumnLayout {
        anchors.fill: parent
        visible: duplicatesState.status === DuplicatesPageState.Ready
        spacing: 0

        FilledButton {
            objectName: "trashAllDuplicates"
            Layout.fillWidth: true
            Layout.margins: 16
            iconName: "cleaning_services"
            text: "Убрать все дубли (" + duplicatesState.trashCount + ") в корзину"
            busy: duplicatesState.busy
            enabled: duplicatesState.trashCount > 0 && !duplicatesState.busy
            onClicked: root.askTrashAll()
        }
        ListView {
            objectName: "duplicateGroups"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: duplicatesState.groups
            ScrollBar.vertical: ScrollBar { }

            delegate: DuplicateGroupTile {
                required property int index
                required property string url
                required property int size
                required property int extra

                objectName: "duplicateGroup:" + index
                width: ListView.view.width
                groupUrl: url
                groupSize: size
                toTrash: extra
                enabled: !duplicatesState.busy
                onTrashRequested: duplicatesState.trashGroup(index)
            }
        }
    }
}
