import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// The one form in which a card is created or edited, shown in a dialog or a bottom sheet: the
// note's text or the link's description, the link with its page fetch, the cover preview, the
// title, the collection, the tags, the type and the star. It closes itself after a save or on
// "Отмена"; a failed save keeps it open with everything typed.
FocusScope {
    id: editor

    // The card to edit: a loaded card's id or a card's JSON; neither for a new card.
    property string cardId
    property string cardJson
    readonly property alias form: editorState
    // The colour around the cover preview, for its rounded corners.
    property color backdrop: Theme.surfaceContainerHigh

    // The microphone button of the text field (dictation), given by the application.
    property Component dictationButton: null

    // The first field takes the keyboard when the editor opens (Ctrl+N).
    readonly property Item initialFocusItem: descriptionField

    signal finished(var result)

    objectName: "cardEditor"
    implicitWidth: 560
    // Its body scrolls on its own between a fixed title and fixed buttons.
    readonly property bool scrollsItself: true
    implicitHeight: 12 + header.implicitHeight + 8 + body.implicitHeight + footer.implicitHeight + 16

    CardEditorState {
        id: editorState
        cardId: editor.cardId
        cardJson: editor.cardJson
        onFinished: editor.finished(true)
    }
    Component.onDestruction: editorState.close()

    RowLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 12
        y: 12
        spacing: 8

        Text {
            objectName: "editorHeader"
            Layout.fillWidth: true
            text: editorState.headerText
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        IconButton {
            objectName: "closeButton"
            iconName: "close"
            tip: "Закрыть"
            onClicked: editor.finished(undefined)
        }
    }

    Flickable {
        id: body
        objectName: "editorBody"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        implicitHeight: fields.implicitHeight
        contentWidth: width
        contentHeight: fields.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: fields
            x: 24
            width: body.width - 48
            spacing: 4

            AppTextArea {
                id: descriptionField
                objectName: "descriptionField"
                Layout.fillWidth: true
                label: editorState.linkMode ? "Описание" : "Текст заметки"
                placeholderText: editorState.linkMode ? "" : "Напишите заметку…"
                minimumLines: 2
                maximumLines: 8
                text: editorState.description
                onTextChanged: editorState.description = text
                trailingComponent: editor.dictationButton
            }
            // Recognised speech is added to the text, after one space when there is text.
            Connections {
                target: descriptionField.trailingItem
                ignoreUnknownSignals: true
                function onRecognized(text) {
                    descriptionField.text = descriptionField.text === "" ? text : descriptionField.text + " " + text
                }
            }

            AppTextField {
                id: linkField
                objectName: "linkField"
                Layout.fillWidth: true
                label: "Ссылка (необязательно)"
                placeholderText: "https://example.com"
                leadingIconName: "link"
                trailingIconName: editorState.fetching ? "" : "search"
                trailingTip: "Загрузить данные страницы"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                text: editorState.link
                onTextChanged: editorState.link = text
                onTrailingClicked: editorState.fetchMetadata()
                onAccepted: editorState.fetchMetadata()

                BusyIndicator {
                    objectName: "fetchSpinner"
                    visible: editorState.fetching
                    running: visible
                    width: 28
                    height: 28
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    y: 14
                }
            }

            Item {
                objectName: "coverPreview"
                Layout.fillWidth: true
                Layout.preferredHeight: 140
                Layout.bottomMargin: 12
                visible: editorState.linkMode && editorState.imageUrl !== "" && cover.status !== Image.Error

                Image {
                    id: cover
                    anchors.fill: parent
                    source: editorState.linkMode ? editorState.imageUrl : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 1024
                }
                RoundedMask {
                    anchors.fill: parent
                    radius: 12
                    backdrop: editor.backdrop
                }
            }

            AppTextField {
                objectName: "titleField"
                Layout.fillWidth: true
                visible: editorState.linkMode
                label: "Заголовок"
                leadingIconName: "title"
                text: editorState.title
                onTextChanged: editorState.title = text
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: editorState.collectionsStatus === CardEditorState.CollectionsLoading ? 8 : collectionBox.implicitHeight
                Layout.bottomMargin: 16
                visible: editorState.collectionsStatus !== CardEditorState.CollectionsFailed

                ProgressBar {
                    objectName: "collectionsLoading"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: editorState.collectionsStatus === CardEditorState.CollectionsLoading
                    indeterminate: true
                }
                CollectionPicker {
                    id: collectionBox
                    objectName: "collectionPicker"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    visible: editorState.collectionsStatus === CardEditorState.CollectionsReady
                    collections: editorState.collections
                    currentIndex: editorState.collectionIndex
                    onChosen: (index) => editorState.collectionIndex = index
                }
            }

            AppTextField {
                id: tagField
                objectName: "tagField"
                Layout.fillWidth: true
                label: "Теги"
                placeholderText: "Введите и нажмите Enter"
                leadingIconName: "sell"
                trailingIconName: "add"
                trailingTip: "Добавить тег"
                text: editorState.tagInput
                onTextChanged: editorState.tagInput = text
                onTrailingClicked: editorState.addTag()
                onAccepted: editorState.addTag()
            }

            Column {
                objectName: "tagSuggestions"
                Layout.fillWidth: true
                visible: editorState.tagSuggestions.length > 0

                Repeater {
                    model: editorState.tagSuggestions
                    delegate: ListRow {
                        required property string modelData
                        objectName: "tagSuggestion"
                        width: parent.width
                        headline: modelData
                        leadingIconName: "sell"
                        onClicked: editorState.addSuggestedTag(modelData)
                    }
                }
            }

            Flow {
                objectName: "tagChips"
                Layout.fillWidth: true
                Layout.bottomMargin: visible ? 8 : 0
                visible: editorState.tags.length > 0
                spacing: 8

                Repeater {
                    model: editorState.tags
                    delegate: TagChip {
                        required property string modelData
                        tag: modelData
                        maximumWidth: fields.width
                        removeAction: function () { editorState.removeTag(modelData) }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                TypeSegments {
                    objectName: "typeSegments"
                    Layout.fillWidth: true
                    visible: editorState.linkMode
                    current: editorState.typeSegment
                    onChosen: (segment) => editorState.typeSegment = segment
                }
                Item {
                    Layout.fillWidth: true
                    visible: !editorState.linkMode
                }
                IconButton {
                    objectName: "favoriteToggle"
                    iconName: editorState.favorite ? "star" : "star_border"
                    iconColor: editorState.favorite ? "#FFC107" : Theme.onSurfaceVariant
                    tip: editorState.favorite ? "В избранном" : "В избранное"
                    onClicked: editorState.toggleFavorite()
                }
            }
        }
    }

    RowLayout {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 16
        spacing: 8

        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "cancelButton"
            text: "Отмена"
            onClicked: editor.finished(undefined)
        }
        FilledButton {
            objectName: "submitButton"
            text: editorState.submitText
            busy: editorState.saving
            onClicked: editorState.save()
        }
    }
}
