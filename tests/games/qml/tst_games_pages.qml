import QtQuick
import QtTest
import Tavrin.Games
import Tavrin.GamesCore

Item {
    id: root
    width: 1000
    height: 800

    Component { id: hubComponent; GamesHubScreen {} }
    Component { id: footerComponent; Rectangle { objectName: "testFooter"; implicitHeight: 10 } }
    Component { id: minesComponent; MinesweeperScreen { width: 600; height: 700 } }
    Component { id: snakeComponent; SnakeScreen { width: 600; height: 700 } }
    Component { id: solitaireComponent; SolitaireScreen { width: 900; height: 800 } }

    TestCase {
        name: "GamesHub"
        when: windowShown

        function test_layout_data() {
            return [
                { tag: "600: a grid of three", width: 600, grid: true, tile: 1, route: "/games/minesweeper" },
                { tag: "599: a carousel", width: 599, grid: false, tile: 1, route: "/games/minesweeper" },
                { tag: "360: a carousel", width: 360, grid: false, tile: 2, route: "/games/solitaire" }
            ]
        }
        function test_layout(data) {
            let opened = ""
            const hub = createTemporaryObject(hubComponent, root, {
                windowWidth: data.width, width: data.width, height: 700,
                openGame: function (route) { opened = route },
                footerComponent: footerComponent
            })
            waitForRendering(hub)
            // The footer the page table hands in sits under the tiles.
            const footer = findChild(hub, "testFooter")
            verify(footer)
            verify(footer.mapToItem(hub, 0, 0).y > findChild(hub, "gameTile0").mapToItem(hub, 0, 0).y + 150)
            compare(findChild(hub, "gamesGrid").visible, data.grid)
            compare(findChild(hub, "gamesCarousel").visible, !data.grid)
            const carousel = findChild(hub, "gamesCarousel")
            if (!data.grid)
                carousel.positionViewAtIndex(data.tile, ListView.Contain)
            const tile = findChild(hub, "gameTile" + data.tile)
            verify(tile)
            if (!data.grid)
                compare(tile.width, GamesHub.carouselTileWidth)
            else
                verify(tile.width > 150 && tile.width < 200)
            waitForRendering(hub)
            mouseClick(tile)
            compare(opened, data.route)
            // The keyboard opens a tile too.
            const snakeTile = findChild(hub, "gameTile0")
            snakeTile.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(opened, "/games/snake")
        }
    }

    TestCase {
        name: "Minesweeper"
        when: windowShown

        function test_keyboard() {
            const page = createTemporaryObject(minesComponent, root)
            const mines = page.gameState
            waitForRendering(page)
            page.forceActiveFocus()
            compare(mines.statusText, "Мины: 10")
            verify(!findChild(page, "minesCursor").visible)
            keyClick(Qt.Key_F)
            compare(mines.statusText, "Мины: 9")
            verify(findChild(page, "minesCursor").visible)
            // Space on a flag does nothing; the flag comes off again with F.
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_F)
            compare(mines.statusText, "Мины: 10")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(mines.cursorX, 1)
            compare(mines.cursorY, 2)
            // The cursor stays on the board.
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Left)
            compare(mines.cursorX, 0)
            keyClick(Qt.Key_Space)
            verify(!mines.lost)
            // The first reveal opened an area: a flag on the revealed cell is refused.
            keyClick(Qt.Key_F)
            compare(mines.statusText, "Мины: 10")
        }

        function test_pointerAndLevels() {
            const page = createTemporaryObject(minesComponent, root)
            const mines = page.gameState
            waitForRendering(page)
            const board = findChild(page, "minesBoard")
            const cell = board.width / mines.columns
            mouseClick(board, cell * 0.5, cell * 0.5, Qt.RightButton)
            compare(mines.statusText, "Мины: 9")
            // A long press flags as well.
            mousePress(board, cell * 1.5, cell * 0.5)
            wait(1000)
            mouseRelease(board, cell * 1.5, cell * 0.5)
            compare(mines.statusText, "Мины: 8")

            mouseClick(findChild(page, "minesLevelButton"))
            const menu = findChild(page, "minesLevelMenu")
            tryCompare(menu, "opened", true)
            mouseClick(findChild(menu.contentItem, "minesLevel2"))
            compare(mines.level, 2)
            compare(mines.columns, 30)
            compare(mines.rows, 16)
            compare(mines.statusText, "Мины: 99")
            // Cells stay square.
            waitForRendering(page)
            const wide = findChild(page, "minesBoard")
            fuzzyCompare(wide.width / 30, wide.height / 16, 0.01)

            mouseClick(wide, 5, 5)
            verify(!mines.lost)
            mouseClick(findChild(page, "minesResetButton"))
            compare(mines.statusText, "Мины: 99")
        }
    }

    TestCase {
        name: "Snake"
        when: windowShown

        function test_keysAndPause() {
            const page = createTemporaryObject(snakeComponent, root)
            const snake = page.gameState
            waitForRendering(page)
            page.forceActiveFocus()
            compare(findChild(page, "snakeScore").text, "Счёт: 0   Рекорд: 0")
            verify(!snake.running)
            keyClick(Qt.Key_Space)
            verify(snake.running)
            keyClick(Qt.Key_Space)
            verify(!snake.running)
            // A turn key starts the game.
            keyClick(Qt.Key_W)
            verify(snake.running)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Left)
            verify(snake.running)
            // Hidden behind another page: paused, and it stays paused when shown again.
            page.visible = false
            verify(!snake.running)
            page.visible = true
            verify(!snake.running)
        }

        function test_tapAndSwipe() {
            const page = createTemporaryObject(snakeComponent, root)
            const snake = page.gameState
            waitForRendering(page)
            const input = findChild(page, "snakeBoardInput")
            mouseClick(input)
            verify(snake.running)
            mouseClick(input)
            verify(!snake.running)
            // A swipe turns (and so starts) without counting as a tap.
            mouseDrag(input, input.width / 2, input.height / 2, 0, -40)
            verify(snake.running)
            tryCompare(snake, "over", true, 5000)
            verify(findChild(page, "snakeAgain").visible)
            compare(findChild(page, "snakeHint").text, "Игра окончена! Счёт: 0")
            mouseClick(findChild(page, "snakeAgain"))
            verify(!snake.over)
            verify(!snake.running)
        }
    }

    TestCase {
        name: "Solitaire"
        when: windowShown

        function test_keysAndButtons() {
            const page = createTemporaryObject(solitaireComponent, root)
            const game = page.gameState
            waitForRendering(page)
            page.forceActiveFocus()
            verify(!findChild(page, "solitaireUndo").enabled)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            compare(game.moves, 2)
            compare(findChild(page, "solitaireScore").text, "Ходы: 2   Победы: 0")
            verify(findChild(page, "solitaireUndo").enabled)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(game.moves, 1)
            keyClick(Qt.Key_Backspace)
            compare(game.moves, 0)
            verify(!game.canUndo)
            // A tap on the stock draws.
            mouseClick(findChild(page, "stockSlot"))
            compare(game.moves, 1)
            // After a click on the undo button Space still draws (it does not press the button).
            mouseClick(findChild(page, "solitaireUndo"))
            compare(game.moves, 0)
            keyClick(Qt.Key_Space)
            compare(game.moves, 1)
            mouseClick(findChild(page, "solitaireNewDeal"))
            compare(game.moves, 0)
            verify(!findChild(page, "solitaireWin").visible)
        }

        function test_dragShowsTheRunAndReturnsIt() {
            const page = createTemporaryObject(solitaireComponent, root)
            const game = page.gameState
            const table = page.table
            waitForRendering(page)
            // Column 0's only card, face up, dragged to the stock's row where nothing takes it.
            const x = table.columnX(0) + table.cardWidth / 2
            const y = table.tableauTop + table.cardHeight / 2
            mousePress(table, x, y)
            mouseMove(table, x + 30, y + 10)
            mouseMove(table, x + 60, y + 20)
            verify(table.dragging)
            compare(table.dragRun.length, 1)
            verify(findChild(page, "solitaireDragRun").visible)
            mouseRelease(table, x + 60, y + 20)
            verify(!table.dragging)
            compare(game.moves, 0)
        }
    }
}
