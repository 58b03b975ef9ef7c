import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// "Фильтры и сортировка": the sort field, its direction and the card type of the page's filter.
// Finishes with the page's filter with those three replaced on "Применить"; a dismissal gives
// nothing, and nothing is applied while the sheet is open.
Item {
    id: sheet

    // The page's filter (an opaque value from the page).
    property var filter

    readonly property alias sheetState: choice

    signal finished(var result)

    objectName: "cardFilterSheet"
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24

    CardFilterSheetState {
        id: choice
        filter: sheet.filter
    }

    readonly property var sortChoices: [
        { label: "По дате создания", value: "createdAt" },
        { label: "По дате изменения", value: "updatedAt" },
        { label: "По названию", value: "title" },
        { label: "По домену", value: "domain" },
    ]
    readonly property var typeChoices: [
        { label: "Все", value: "" },
        { label: "Ссылки", value: "link" },
        { label: "Статьи", value: "article" },
        { label: "Изображения", value: "image" },
        { label: "Видео", value: "video" },
        { label: "Документы", value: "document" },
        { label: "Заметки", value: "note" },
    ]

    // A plain column: each row is as wide as the sheet, and the chip rows wrap within it.
    Column {
        id: column
        x: 20
        width: parent.width - 40
        spacing: 0

        Text {
            width: parent.width
            text: "Фильтры и сортировка"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Item { width: 1; height: 20 }
        Text {
            text: "Сортировка"
            textFormat: Text.PlainText
            font: Theme.titleSmall
            color: Theme.onSurface
        }
        Item { width: 1; height: 8 }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: sheet.sortChoices
                AppChip {
                    required property var modelData
                    objectName: "sortChip_" + modelData.value
                    text: modelData.label
                    checkable: true
                    checked: choice.sortField === modelData.value
                    onClicked: {
                        choice.sortField = modelData.value
                        // Tapping the chosen chip keeps it chosen.
                        checked = Qt.binding(function () { return choice.sortField === modelData.value })
                    }
                }
            }
        }
        Item { width: 1; height: 12 }
        // On a narrow window the segments go under the label.
        Flow {
            width: parent.width
            spacing: 12
            Text {
                height: directions.height
                verticalAlignment: Text.AlignVCenter
                text: "Направление:"
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.onSurface
            }
            DirectionSegments {
                id: directions
                objectName: "directionSegments"
                direction: choice.sortDirection
                onChosen: (value) => choice.sortDirection = value
            }
        }
        Item { width: 1; height: 20 }
        Text {
            text: "Тип карточки"
            textFormat: Text.PlainText
            font: Theme.titleSmall
            color: Theme.onSurface
        }
        Item { width: 1; height: 8 }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: sheet.typeChoices
                AppChip {
                    required property var modelData
                    objectName: "typeChip_" + (modelData.value === "" ? "all" : modelData.value)
                    text: modelData.label
                    checkable: true
                    checked: choice.type === modelData.value
                    onClicked: {
                        choice.type = modelData.value
                        checked = Qt.binding(function () { return choice.type === modelData.value })
                    }
                }
            }
        }
        Item { width: 1; height: 24 }
        RowLayout {
            width: parent.width
            spacing: 12
            OutlinedButton {
                objectName: "filterResetButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                text: "Сбросить"
                onClicked: choice.reset()
            }
            FilledButton {
                objectName: "filterApplyButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                text: "Применить"
                onClicked: sheet.finished(choice.result())
            }
        }
        Item { width: 1; height: 24 }
    }
}
