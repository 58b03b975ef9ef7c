import QtQuick

// One page of the router's stack: loads the view of its screen with the page's parameters.
Item {
    id: host

    // location, screen, parameters, section, title (AppRouter.page)
    required property var page
    readonly property QtObject view: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: Pages.componentFor(host.page.screen)
        onLoaded: {
            if (item.hasOwnProperty("page"))
                item.page = host.page
        }
    }
}
