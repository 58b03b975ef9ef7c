import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// "Новая коллекция" / "Изменить коллекцию": name, description, icon, colour and parent. The save
// is waited for: the dialog finishes with the stored collection's id, and a refused save keeps it
// open with what was typed and the reason.
Item {
    id: dialog

    // The collection to edit, or empty for a new one.
    property string collectionId

    signal finished(var result)

    objectName: "collectionEditDialog"
    // Its body scrolls on its own between a fixed title and fixed buttons.
    readonly property bool scrollsItself: true
    implicitHeight: titleText.implicitHeight + scroller.contentHeight + actions.implicitHeight + 24 + 16 + 16 + 24
    implicitWidth: 448

    CollectionEditDialogState {
        id: form
        collectionId: dialog.collectionId
        onSaved: (id) => dialog.finished(id)
    }

    Text {
        id: titleText
        objectName: "collectionDialogTitle"
        x: 24
        y: 24
        width: parent.width - 48
        text: form.title
        textFormat: Text.PlainText
        font: Theme.headlineSmall
        color: Theme.onSurface
    }

    Flickable {
        id: scroller
        anchors.top: titleText.bottom
        anchors.topMargin: 16
        anchors.bottom: actions.top
        anchors.bottomMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: fields
            x: 24
            width: scroller.width - 48
            spacing: 0

            AppTextField {
                id: nameField
                objectName: "collectionName"
                Layout.fillWidth: true
                label: "Название"
                placeholderText: "Моя коллекция"
                text: form.name
                enabled: !form.saving
                input.focus: true
                Component.onCompleted: input.forceActiveFocus()
                onTextEdited: form.name = text
                onAccepted: form.save()
            }
            AppTextArea {
                objectName: "collectionDescription"
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.preferredHeight: 96
                label: "Описание"
                placeholderText: "Описание (необязательно)"
                text: form.description
                enabled: !form.saving
                onTextChanged: form.description = text
            }
            Text {
                Layout.topMargin: 24
                text: "Иконка"
                textFormat: Text.PlainText
                font: Theme.labelLarge
                color: Theme.onSurfaceVariant
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Repeater {
                    model: form.iconChoices
                    delegate: Rectangle {
                        required property string modelData
                        readonly property bool chosen: form.iconName === modelData
                        objectName: "icon:" + modelData
                        width: 44
                        height: 44
                        radius: 12
                        color: chosen ? Theme.primaryContainer : Theme.surfaceContainerHighest
                        border.width: chosen ? 2 : 0
                        border.color: Theme.primary
                        Icon {
                            anchors.centerIn: parent
                            name: form.glyphFor(parent.modelData)
                            size: 22
                            color: parent.chosen ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
                        }
                        TapHandler { onTapped: form.iconName = parent.modelData }
                    }
                }
            }
            Text {
                Layout.topMargin: 24
                text: "Цвет"
                textFormat: Text.PlainText
                font: Theme.labelLarge
                color: Theme.onSurfaceVariant
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Repeater {
                    model: form.palette
                    delegate: Rectangle {
                        required property string modelData
                        readonly property bool chosen: form.colorText.toLowerCase() === modelData
                        objectName: "color:" + modelData
                        width: 36
                        height: 36
                        radius: 18
                        color: modelData
                        border.width: chosen ? 3 : 0
                        border.color: Theme.onSurface
                        Icon {
                            anchors.centerIn: parent
                            visible: parent.chosen
                            name: "check"
                            size: 18
                            color: "white"
                        }
                        TapHandler { onTapped: form.colorText = parent.modelData }
                    }
                }
            }
            Text {
                Layout.topMargin: 24
                text: "Родительская коллекция (необязательно)"
                textFormat: Text.PlainText
                font: Theme.labelLarge
                color: Theme.onSurfaceVariant
            }
            ComboBox {
                id: parentPicker
                objectName: "parentPicker"
                Layout.fillWidth: true
                Layout.topMargin: 4
                enabled: !form.saving
                model: form.parentOptions
                textRole: "name"
                valueRole: "id"
                currentIndex: form.parentIndex >= 0 ? form.parentIndex : form.parentOptions.length - 1
                onActivated: (index) => form.parentId = form.parentOptions[index].id
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: parentPicker.width
                    highlighted: parentPicker.highlightedIndex === index
                    contentItem: RowLayout {
                        spacing: 8
                        Icon {
                            visible: parent.parent.modelData.icon !== ""
                            name: parent.parent.modelData.icon
                            size: 18
                            color: parent.parent.modelData.color !== "" ? parent.parent.modelData.color
                                                                        : Theme.onSurfaceVariant
                        }
                        Text {
                            Layout.fillWidth: true
                            text: parent.parent.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodyLarge
                            color: Theme.onSurface
                        }
                    }
                }
            }
            Text {
                objectName: "collectionSaveError"
                Layout.fillWidth: true
                Layout.topMargin: 12
                visible: form.errorText !== ""
                text: form.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.error
            }
        }
    }

    RowLayout {
        id: actions
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        spacing: 8
        TextButton {
            objectName: "cancelCollection"
            text: "Отмена"
            onClicked: dialog.finished(undefined)
        }
        FilledButton {
            objectName: "saveCollection"
            text: form.saveLabel
            busy: form.saving
            enabled: !form.saving
            onClicked: form.save()
        }
    }
}
