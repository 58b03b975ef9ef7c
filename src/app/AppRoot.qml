import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common
import Tavrin.CardsCore

// The only view above the router: window, theme, locale and the hosts of snack bars and
// dialogs.
ApplicationWindow {
    id: window
    objectName: "appRoot"

    width: 1200
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Tavrin"

    color: Theme.background
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onSurface

    // The page area: the shell with its pages, or a full-window page outside it.
    Loader {
        id: pageArea
        objectName: "pageArea"
        anchors.fill: parent
        focus: true
        sourceComponent: AppRouter.inShell ? shellComponent : fullWindowComponent
    }

    Component {
        id: shellComponent
        AppShell {}
    }

    Component {
        id: fullWindowComponent
        PageHost { page: AppRouter.page }
    }

    Component.onCompleted: {
        // A notification tap that started the application may have navigated already.
        if (AppRouter.depth === 0)
            AppRouter.go("/")
    }

    // The style puts a tooltip 24 px above its item, over the buttons of the row above, and at the
    // window's top the popup was pushed down onto its neighbours. The one shared tooltip sits
    // 4 px above its item instead, or below it where the window's top leaves no room.
    Item {
        id: toolTipPlacement
        readonly property QtObject shared: ToolTip.toolTip
        readonly property QtObject target: shared ? shared.parent : null

        Binding {
            target: toolTipPlacement.shared
            property: "y"
            value: {
                const item = toolTipPlacement.target
                const tip = toolTipPlacement.shared
                if (!item || !tip)
                    return 0
                const top = item.mapToItem(null, 0, 0).y
                return top < tip.implicitHeight + 8 ? item.height + 4 : -tip.implicitHeight - 4
            }
        }
    }

    // The refresh of missing previews shows its progress wherever it was started (the settings
    // tile, or a bookmark import). The editors' singleton is only made on its first use, so the
    // window, which is always there, listens.
    Connections {
        target: PreviewRefresh
        function onRunStarted() { Editors.showPreviewRefreshProgress() }
    }

    DialogHost { }
    SnackBarHost { }
}
