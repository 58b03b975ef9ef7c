import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// "/search": searches every card of the user on the backend as the user types. The query, the
// type chip and the results outlive the page, so returning shows them again; with an empty query
// the recent queries are offered instead.
Page {
    id: root

    property var page: ({})

    objectName: "searchPage"
    background: Rectangle { color: Theme.background }

    readonly property var typeChips: [
        { label: "Все", type: "" },
        { label: "Ссылки", type: "link" },
        { label: "Статьи", type: "article" },
        { label: "Картинки", type: "image" },
        { label: "Видео", type: "video" },
    ]

    Component.onCompleted: {
        // The field starts from the query kept since the last visit.
        searchField.text = Search.query
        searchField.input.cursorPosition = searchField.text.length
        Search.reloadRecentSearches()
        // Once the page stands in the window: the field takes the keys at once.
        Qt.callLater(searchField.forceActiveFocus)
    }

    header: AppBar {
        title: "Поиск"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            leadingIconName: "search"
            placeholderText: "Поиск закладок…"
            trailingIconName: Search.query !== "" ? "clear" : ""
            trailingTip: "Очистить"
            onTextChanged: Search.query = text
            onAccepted: Search.submit(text)
            onTrailingClicked: {
                searchField.text = ""
                Search.query = ""
                searchField.forceActiveFocus()
            }
        }

        // The chips wrap onto a second line in a narrow window rather than run off its edge.
        Flow {
            id: chipRow
            objectName: "searchTypeChips"
            visible: Search.hasQuery
            Layout.fillWidth: true
            leftPadding: 16
            rightPadding: 16
            topPadding: 4
            bottomPadding: 4
            spacing: 8

            Repeater {
                model: root.typeChips
                delegate: SearchTypeChip {
                    required property var modelData
                    objectName: "typeChip_" + (modelData.type === "" ? "all" : modelData.type)
                    text: modelData.label
                    selected: Search.typeFilter === modelData.type
                    onClicked: Search.typeFilter = modelData.type
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flickable {
                anchors.fill: parent
                visible: !Search.hasQuery
                contentHeight: recentPanel.implicitHeight
                clip: true
                RecentSearchesPanel {
                    id: recentPanel
                    width: parent.width
                    recent: Search.recentSearches
                    onQueryChosen: (query) => {
                        searchField.text = query
                        searchField.input.cursorPosition = query.length
                        searchField.forceActiveFocus()
                    }
                    onClearClicked: Search.clearRecentSearches()
                }
            }

            BusyIndicator {
                objectName: "searchBusy"
                anchors.centerIn: parent
                visible: Search.hasQuery && Search.status === Search.Loading
                running: visible
            }
            Text {
                objectName: "searchError"
                anchors.centerIn: parent
                visible: Search.hasQuery && Search.status === Search.Error
                text: "Ошибка поиска"
                textFormat: Text.PlainText
                font: Theme.titleMedium
                color: Theme.onSurfaceVariant
            }
            Column {
                objectName: "searchNothingFound"
                anchors.centerIn: parent
                spacing: 16
                visible: Search.hasQuery && Search.status === Search.Ready && Search.resultCount === 0
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "search_off"
                    size: 56
                    color: Theme.onSurfaceVariant
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Ничего не найдено"
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurfaceVariant
                }
            }
            ListView {
                id: results
                objectName: "searchResults"
                anchors.fill: parent
                visible: Search.hasQuery && Search.status === Search.Ready && Search.resultCount > 0
                model: Search.results
                topMargin: 8
                bottomMargin: 8
                clip: true
                reuseItems: true
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar { }

                delegate: Item {
                    id: cell
                    required property var model
                    required property int index
                    width: ListView.view.width
                    height: divider.height + tile.height

                    CompactCardTile {
                        id: tile
                        y: divider.height
                        width: parent.width
                        height: implicitHeight
                        card: cell.model
                        listMoving: results.moving
                    }
                    Rectangle {
                        id: divider
                        x: 72
                        width: parent.width - 72
                        height: cell.index > 0 ? 1 : 0
                        visible: height > 0
                        color: Theme.divider
                    }
                }
            }
        }
    }
}
