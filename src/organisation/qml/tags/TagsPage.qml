import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.OrganisationCore

// "/tags": every tag of the user with the number of its cards. A tap shows the tag's cards on
// the home list; each tag can be renamed or deleted on all cards.
Page {
    id: root

    property var page: ({})
    readonly property alias tagsState: tagsState

    objectName: "tagsPage"
    background: Rectangle { color: Theme.background }

    function openTag(tag) {
        AppRouter.go(tagsState.homeLocationFor(tag))
    }
    function askRename(tag) {
        return Dialogs.openDialog(renameDialog, { tag: tag }, function (result) {
            if (typeof result === "string")
                tagsState.renameTag(tag, result)
        })
    }
    function askDelete(tag) {
        return Dialogs.openDialog(deleteDialog, { question: tagsState.deleteQuestion(tag) }, function (result) {
            if (result === true)
                tagsState.deleteTag(tag)
        })
    }

    TagsPageState { id: tagsState }

    Component { id: renameDialog; TagRenameDialog {} }
    Component { id: deleteDialog; TagDeleteDialog {} }

    header: AppBar { title: "Теги" }

    BusyIndicator {
        objectName: "tagsLoading"
        anchors.centerIn: parent
        running: tagsState.status === TagsPageState.Loading
        visible: running
    }

    ColumnLayout {
        objectName: "tagsError"
        anchors.centerIn: parent
        visible: tagsState.status === TagsPageState.Error
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 48
            color: Theme.error
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Не удалось загрузить теги"
            textFormat: Text.PlainText
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
        TonalButton {
            objectName: "retryTags"
            Layout.alignment: Qt.AlignHCenter
            text: "Повторить"
            onClicked: tagsState.reload()
        }
    }

    ColumnLayout {
        objectName: "tagsEmpty"
        anchors.centerIn: parent
        visible: tagsState.status === TagsPageState.Empty
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "label"
            size: 64
            color: Theme.outline
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Тегов пока нет"
            textFormat: Text.PlainText
            font: Theme.bodyLarge
            color: Theme.onSurfaceVariant
        }
    }

    ListView {
        id: list
        objectName: "tagList"
        anchors.fill: parent
        visible: tagsState.status === TagsPageState.Ready
        clip: true
        model: tagsState.tags
        ScrollBar.vertical: ScrollBar { }

        delegate: Column {
            id: row

            required property string tag
            required property int count
            required property color tagColor
            required property int index

            width: ListView.view.width

            Rectangle {
                visible: row.index > 0
                x: 56
                width: row.width - 56
                height: 1
                color: Theme.divider
            }
            TagTile {
                objectName: "tag:" + row.tag
                width: row.width
                tag: row.tag
                count: row.count
                tagColor: row.tagColor
                onTapped: root.openTag(row.tag)
                onRenameRequested: root.askRename(row.tag)
                onDeleteRequested: root.askDelete(row.tag)
            }
        }
    }
}
