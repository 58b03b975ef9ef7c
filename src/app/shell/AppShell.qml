import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common
import Tavrin.Content

// The frame of every signed-in page: above 800 logical pixels the side panel, a drag handle and
// the page; at 800 or less the page with a bottom navigation bar.
FocusScope {
    id: shell
    objectName: "appShell"

    readonly property bool wide: Breakpoints.usesSidePanel(width)

    focus: true

    // The keys of every signed-in screen. A key reaches the shell when the item with the focus
    // (a page, a list, a text field) did not take it; dialogs above the shell are outside it.
    ShellShortcuts {
        id: shortcuts
        onNewCardRequested: Editors.showCardEditor(null, null)
        onShortcutsHelpRequested: Editors.showShortcutsHelp(shortcuts.helpEntries, null)
        onTrashSelectedRequested: {
            const bar = shell.selectionBar()
            if (bar && typeof bar.trashSelectedCards === "function")
                bar.trashSelectedCards()
        }
        onFavoriteRequested: {
            const bar = shell.selectionBar()
            const page = pages.currentPage
            if (bar && typeof bar.favoriteSelected === "function")
                bar.favoriteSelected()
            else if (page && typeof page.toggleFavoriteByKey === "function")
                page.toggleFavoriteByKey()
        }
    }

    // The selection bar shown now, which holds the actions on the chosen cards.
    function selectionBar() {
        const bar = SnackBars.bottomBar
        return bar && bar.visible ? bar : null
    }

    // Offers updates over whichever page is shown.
    UpdateBanner {}

    function textFieldFocused() {
        const item = Window.activeFocusItem
        return item !== null && (item instanceof TextInput || item instanceof TextEdit)
    }

    Keys.onPressed: (event) => {
        event.accepted = shortcuts.handleKey(event.key, event.modifiers, textFieldFocused())
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SidePanel {
            objectName: "sidePanel"
            visible: shell.wide
            Layout.fillHeight: true
            Layout.preferredWidth: Shell.sidePanelWidth
        }

        // A hairline between the panel and the page; it shows as a handle only under the pointer
        // or while dragged (a thick grey bar glared, in the dark theme most).
        Rectangle {
            objectName: "sidePanelHandle"
            visible: shell.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.outlineVariant
            z: 1

            Rectangle {
                objectName: "sidePanelGrip"
                x: -1
                width: 3
                height: parent.height
                visible: handleArea.containsMouse || handleArea.pressed
                color: Theme.primary
            }

            MouseArea {
                id: handleArea
                anchors.fill: parent
                anchors.leftMargin: -4
                anchors.rightMargin: -4
                hoverEnabled: true
                cursorShape: Qt.SizeHorCursor
                property real lastX: 0
                onPressed: (mouse) => lastX = mapToItem(shell, mouse.x, 0).x
                onPositionChanged: (mouse) => {
                    const x = mapToItem(shell, mouse.x, 0).x
                    Shell.dragSidePanel(x - lastX, shell.width)
                    lastX = x
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            PageStack {
                id: pages
                Layout.fillWidth: true
                Layout.fillHeight: true
            }

            BottomNavigation {
                id: bottomNavigation
                objectName: "bottomNavigation"
                visible: !shell.wide
                Layout.fillWidth: true
                // Snack bars float above it, as above a page's selection bar.
                onVisibleChanged: SnackBars.setBottomBarShown(bottomNavigation, visible)
                Component.onCompleted: SnackBars.setBottomBarShown(bottomNavigation, visible)
                Component.onDestruction: SnackBars.setBottomBarShown(bottomNavigation, false)
            }
        }
    }
}
