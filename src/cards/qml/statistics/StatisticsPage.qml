import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// "/stats": how many live cards there are, links and notes, favourites, cards of the last 30
// days, and the most frequent domains and tags. The figures are computed afresh on every visit.
Page {
    id: root

    property var page: ({})
    readonly property alias statistics: pageState

    objectName: "statisticsPage"
    background: Rectangle { color: Theme.background }

    StatisticsPageState { id: pageState }

    header: AppBar { title: "Статистика" }

    BusyIndicator {
        objectName: "statisticsLoading"
        anchors.centerIn: parent
        running: pageState.status === StatisticsPageState.Loading
        visible: running
    }

    Text {
        objectName: "statisticsError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: pageState.status === StatisticsPageState.Error
        horizontalAlignment: Text.AlignHCenter
        text: pageState.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyLarge
        color: Theme.onSurfaceVariant
    }

    Flickable {
        id: flick
        objectName: "statisticsList"
        anchors.fill: parent
        visible: pageState.status === StatisticsPageState.Ready
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 0

            Flow {
                Layout.fillWidth: true
                spacing: 12

                StatTile { objectName: "statTotal"; label: "Всего карточек"; number: pageState.total }
                StatTile { objectName: "statLinks"; label: "Ссылок"; number: pageState.links }
                StatTile { objectName: "statNotes"; label: "Заметок"; number: pageState.notes }
                StatTile { objectName: "statFavorites"; label: "В избранном"; number: pageState.favorites }
                StatTile { objectName: "statLast30Days"; label: "За 30 дней"; number: pageState.last30Days }
            }
            TopListCard {
                objectName: "topDomains"
                Layout.fillWidth: true
                Layout.topMargin: 20
                title: "Топ доменов"
                entries: pageState.topDomains
            }
            TopListCard {
                objectName: "topTags"
                Layout.fillWidth: true
                Layout.topMargin: 16
                title: "Топ тегов"
                entries: pageState.topTags
            }
        }
    }
}
