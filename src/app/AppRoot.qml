import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common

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

    DialogHost { }
    SnackBarHost { }
}
