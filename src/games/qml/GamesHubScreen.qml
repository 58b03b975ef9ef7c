import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.GamesCore

// "/games": the three games as gradient tiles, in a grid of three in a wide window and a
// horizontal carousel in a narrow one. A tile pushes its game over the hub, so going back
// returns here.
Page {
    id: root

    property var page: ({})
    // Opens a game's route over the hub (the page table pushes it on the router).
    property var openGame: function (route) {}
    // The footer every page places at its bottom (the page table gives it).
    property Component footerComponent: null
    // The window's width decides the layout (tests set it).
    property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool usesGrid: GamesHub.usesGrid(windowWidth)

    readonly property var tiles: [
        { title: "Змейка", subtitle: "Классика: ешь и расти", icon: "gesture", route: "/games/snake",
          from: "#10B981", to: "#0EA5E9" },
        { title: "Сапёр", subtitle: "Разминируй поле", icon: "outlined_flag", route: "/games/minesweeper",
          from: "#EF4444", to: "#F59E0B" },
        { title: "Косынка", subtitle: "Пасьянс-клондайк", icon: "style", route: "/games/solitaire",
          from: "#6366F1", to: "#A855F7" }
    ]

    objectName: "gamesHubScreen"
    background: Rectangle { color: Theme.background }
    header: AppBar { title: "Игры" }

    function openTile(i) { openGame(tiles[i].route) }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            GridLayout {
                objectName: "gamesGrid"
                visible: root.usesGrid
                Layout.fillWidth: true
                Layout.margins: 16
                columns: 3
                columnSpacing: 16
                rowSpacing: 16

                Repeater {
                    model: root.usesGrid ? root.tiles.length : 0
                    GameTile {
                        required property int index
                        objectName: "gameTile" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 200
                        title: root.tiles[index].title
                        subtitle: root.tiles[index].subtitle
                        iconName: root.tiles[index].icon
                        startColor: root.tiles[index].from
                        endColor: root.tiles[index].to
                        action: () => root.openTile(index)
                    }
                }
            }

            ListView {
                objectName: "gamesCarousel"
                visible: !root.usesGrid
                Layout.fillWidth: true
                Layout.preferredHeight: 200 + 32
                orientation: ListView.Horizontal
                leftMargin: 8
                rightMargin: 8
                topMargin: 16
                bottomMargin: 16
                spacing: 8
                clip: true
                model: root.usesGrid ? 0 : root.tiles.length
                delegate: GameTile {
                    required property int index
                    objectName: "gameTile" + index
                    width: GamesHub.carouselTileWidth
                    height: 200
                    title: root.tiles[index].title
                    subtitle: root.tiles[index].subtitle
                    iconName: root.tiles[index].icon
                    startColor: root.tiles[index].from
                    endColor: root.tiles[index].to
                    action: () => root.openTile(index)
                }
            }

            Loader {
                Layout.fillWidth: true
                sourceComponent: root.footerComponent
            }
        }
    }
}
