import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore

// The body of the card page: the card's title, link, actions, text, tags, action tiles, files, notes,
// edit and delete, and its dates and type; in one column, or from 840 of width in two (content
// on the left, actions on a 320 wide column on the right).
Flickable {
    id: view

    required property CardPageState pageState
    property var openCardEditor: null
    property var openPlaceholderPanel: null
    // The AI panel of a card, given by the application.
    property Component aiPanel: null
    // The card's files panel (a component with a required cardId); without it the tile waits.
    property Component attachmentsPanel: null
    // The card's "Файлы" list, given by the application (a component with `cardId` and `shown`);
    // without it the place stays empty.
    property Component cardFiles: null
    // Opens the reminder sheet of a card id; its callback runs when the sheet has closed.
    property var openReminderSheet: null
    readonly property var card: pageState.card
    readonly property bool isNote: card.isNote === true
    readonly property bool twoColumns: pageState.twoColumns(width - 32)

    // The card went to the trash: the page leaves.
    signal leave()

    objectName: "cardDetailView"
    contentWidth: width
    contentHeight: layout.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollIndicator.vertical: ScrollIndicator {}

    CardNotesState {
        id: notesState
        cardId: view.card.id || ""
    }

    // A dialog from 600 of window width (600 included), else a bottom sheet.
    function showSidePanel(component, properties) {
        const host = Dialogs.host
        return host ? host.open(component, properties || {}, null, !view.pageState.sidePanelAsDialog(host.width)) : null
    }
    function showNotes() {
        showSidePanel(notesPanel, { cardId: view.card.id })
    }
    function showReminder() {
        if (typeof openReminderSheet === "function")
            openReminderSheet(view.card.id, function () { view.pageState.refresh() })
        else
            showLater("Напоминание")
    }
    function showLater(title) {
        if (typeof openPlaceholderPanel === "function")
            openPlaceholderPanel(title)
    }
    function edit() {
        if (typeof openCardEditor === "function")
            openCardEditor(pageState.cardJson(), function () { pageState.refresh() })
    }
    function remove() {
        const id = view.card.id
        CardTrash.deleteCardWithUndo(id)
        view.leave()
    }
    function share() {
        Dialogs.openDialog(shareDialog, { pageState: view.pageState }, null)
    }

    Component { id: notesPanel; CardNotesPanel {} }
    Component { id: shareDialog; ShareDialog {} }

    // Blocks, placed by the layout below.
    Component {
        id: titleBlock
        Text {
            objectName: "cardTitle"
            property bool shown: !view.isNote
            text: view.card.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.headlineSmall.pixelSize
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }
    Component {
        id: linkBlock
        Item {
            objectName: "linkRow"
            property bool shown: !view.isNote
            implicitHeight: 32

            RowLayout {
                anchors.fill: parent
                spacing: 8
                FaviconImage {
                    size: 16
                    source: view.card.faviconUrl || ""
                }
                Text {
                    Layout.fillWidth: true
                    text: view.card.domain !== "" ? view.card.domain : view.card.url
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    font.underline: true
                    color: Theme.primary
                }
                Icon {
                    name: "open_in_new"
                    size: 16
                    color: Theme.primary
                }
            }
            MouseArea {
                objectName: "linkRowArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: view.pageState.openLink()
            }
        }
    }
    Component {
        id: primaryActions
        ColumnLayout {
            objectName: "primaryActions"
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                visible: !view.isNote
                spacing: 8
                FilledButton {
                    objectName: "openButton"
                    Layout.fillWidth: true
                    text: "Открыть"
                    iconName: "open_in_new"
                    onClicked: view.pageState.openLink()
                }
                TonalButton {
                    objectName: "readButton"
                    Layout.fillWidth: true
                    text: "Читать"
                    iconName: "chrome_reader_mode"
                    onClicked: AppRouter.push("/bookmark/" + encodeURIComponent(view.card.id) + "/reader")
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                OutlinedButton {
                    objectName: "favoriteButton"
                    Layout.fillWidth: true
                    visible: view.pageState.canEdit
                    text: view.card.isFavorite ? "В избранном" : "В избранное"
                    iconName: view.card.isFavorite ? "star" : "star_border"
                    onClicked: view.pageState.toggleFavorite()
                }
                OutlinedButton {
                    objectName: "shareButton"
                    Layout.fillWidth: true
                    text: "Поделиться"
                    iconName: "share"
                    onClicked: view.share()
                }
            }
        }
    }
    Component {
        id: descriptionBlock
        Text {
            objectName: "cardDescription"
            property bool shown: text !== ""
            text: view.card.description || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
    }
    Component {
        id: tagsBlock
        Flow {
            objectName: "cardTags"
            property bool shown: (view.card.tags || []).length > 0
            spacing: 8
            Repeater {
                model: view.card.tags || []
                delegate: TagChip {
                    required property string modelData
                    tag: modelData
                }
            }
        }
    }
    Component {
        id: actionChips
        RowLayout {
            objectName: "actionChips"
            spacing: 8
            ActionTile {
                objectName: "addNoteTile"
                Layout.fillWidth: true
                iconName: "note_add"
                label: "Добавить заметку"
                onClicked: view.showNotes()
            }
            ActionTile {
                objectName: "addFileTile"
                // Files are added by those who may change the card; the files themselves show
                // on the page for everyone who reads it.
                visible: view.pageState.canEdit
                Layout.fillWidth: true
                iconName: "attach_file"
                label: "Добавить файл"
                highlighted: view.pageState.fileTileHighlighted
                onClicked: {
                    if (view.attachmentsPanel)
                        view.showSidePanel(view.attachmentsPanel, { cardId: view.card.id })
                    else
                        view.showLater("Файлы")
                }
            }
            ActionTile {
                objectName: "reminderTile"
                // A member's reminder would be written on the owner's card.
                visible: view.card.isOwn === true && view.pageState.canEdit
                Layout.fillWidth: true
                iconName: view.card.hasActiveReminder ? "notifications_active" : "notifications_none"
                label: "Напомнить"
                highlighted: view.card.hasActiveReminder === true
                onClicked: view.showReminder()
            }
        }
    }
    Component {
        // "Обновить": a fresh cover, favicon and archive of the card's web page.
        id: refreshBlock
        TonalButton {
            objectName: "refreshPreviewSlot"
            property bool shown: view.pageState.canEdit && PreviewRefresh.canRefresh(view.card.url || "")
            iconName: "refresh"
            text: "Обновить"
            onClicked: PreviewRefresh.refreshCard(view.card.id)

            Connections {
                target: PreviewRefresh
                function onCardRefreshed(id) {
                    if (id === view.card.id)
                        view.pageState.refresh()
                }
            }
        }
    }
    Component {
        // The AI panel's place: the application gives the panel (a component with `cardId`,
        // `shown` and `cardUpdated()`); without one the place stays empty.
        id: aiBlock
        Loader {
            objectName: "aiPanelSlot"
            property bool shown: item !== null && item.shown === true
            sourceComponent: view.aiPanel
            onLoaded: {
                item.cardId = Qt.binding(function () { return view.card.id || "" })
                if (item.canEdit !== undefined)
                    item.canEdit = Qt.binding(function () { return view.pageState.canEdit })
                item.cardUpdated.connect(view.pageState.refresh)
            }
        }
    }
    Component {
        // The place of the card's files; it shows while the card has any.
        id: filesBlock
        Loader {
            objectName: "filesSlot"
            property bool shown: item !== null && item.shown === true
            sourceComponent: view.cardFiles
            onLoaded: item.cardId = Qt.binding(function () { return view.card.id || "" })
        }
    }
    Component {
        id: notesBlock
        ColumnLayout {
            objectName: "cardNotes"
            property bool shown: notesState.count > 0
            spacing: 8
            Text {
                text: "Заметки"
                textFormat: Text.PlainText
                font: Theme.titleMedium
                color: Theme.onSurface
            }
            Repeater {
                model: notesState.status === CardNotesState.Ready ? notesState.notes : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "cardNoteBox"
                    Layout.fillWidth: true
                    implicitHeight: noteColumn.implicitHeight + 24
                    radius: 12
                    color: Theme.surfaceContainerLow
                    Column {
                        id: noteColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 4
                        Text {
                            width: parent.width
                            text: modelData.content
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.bodyMedium
                            color: Theme.onSurface
                        }
                        Text {
                            text: CardDisplay.relativeTime(modelData.createdAt)
                            textFormat: Text.PlainText
                            font: Theme.bodySmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
    Component {
        id: editDeleteBlock
        RowLayout {
            // A member who may only read the card is offered neither (the backend refuses both).
            property bool shown: view.pageState.canEdit
            spacing: 8
            OutlinedButton {
                objectName: "editButton"
                Layout.fillWidth: true
                text: "Редактировать"
                iconName: "edit"
                onClicked: view.edit()
            }
            OutlinedButton {
                objectName: "deleteButton"
                Layout.fillWidth: true
                text: "Удалить"
                iconName: "delete"
                contentColor: Theme.error
                onClicked: view.remove()
            }
        }
    }
    Component {
        id: infoBlock
        Rectangle {
            objectName: "infoBox"
            implicitHeight: infoColumn.implicitHeight + 24
            radius: 12
            color: Theme.surfaceContainer
            ColumnLayout {
                id: infoColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                InfoRow { label: "Создано"; value: CardDisplay.relativeTime(view.card.createdAt) }
                InfoRow { label: "Обновлено"; value: CardDisplay.relativeTime(view.card.updatedAt) }
                InfoRow { objectName: "typeInfo"; label: "Тип"; value: view.card.typeLabel || "" }
            }
        }
    }

    Item {
        id: layout
        x: 16
        y: 16
        width: view.width - 32
        implicitHeight: view.twoColumns ? Math.max(left.implicitHeight, right.implicitHeight) : single.implicitHeight

        BlockColumn {
            id: single
            width: parent.width
            visible: !view.twoColumns
            blocks: view.twoColumns ? [] : [titleBlock, linkBlock, primaryActions, descriptionBlock, tagsBlock,
                                             actionChips, refreshBlock, aiBlock, filesBlock, notesBlock,
                                             editDeleteBlock, infoBlock]
        }
        BlockColumn {
            id: left
            width: parent.width - 320 - 24
            visible: view.twoColumns
            blocks: view.twoColumns ? [titleBlock, linkBlock, descriptionBlock, tagsBlock, aiBlock, filesBlock,
                                       notesBlock] : []
        }
        BlockColumn {
            id: right
            x: parent.width - 320
            width: 320
            visible: view.twoColumns
            blocks: view.twoColumns ? [primaryActions, actionChips, refreshBlock, editDeleteBlock, infoBlock] : []
        }
    }
}
