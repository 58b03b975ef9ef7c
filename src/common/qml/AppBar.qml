import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme

// The top bar of a page: surface background, title on the left, actions on the right.
//
// When the actions and the title do not both fit, the bar is `overflowing`: the page hides the
// actions it can spare (bound to `overflowing`) and offers them as `menuItems` in the overflow
// menu, so that the title keeps its place.
ToolBar {
    id: bar

    property string title
    // A 12-pixel dot before the title in this colour (a collection's colour); none when
    // transparent.
    property color titleDotColor: "transparent"
    // True while the page under the bar is scrolled away from its top: the bar then takes the
    // raised surface colour, as Material 3 shows elevation.
    property bool scrolled: false
    default property alias actions: actionRow.data
    // Menu items (MenuItem, Action) shown behind the overflow button while overflowing.
    property alias menuItems: overflowMenu.contentData
    // The title keeps at least this much room (or its whole text when shorter).
    property real minimumTitleWidth: 200
    // The actions' width with nothing spared: every action counts, shown or not, so the width does
    // not depend on what overflowing hides (a width measured only while nothing was hidden went
    // stale when the page was made before it had its width, and the overflow button vanished).
    readonly property real fullActionsWidth: {
        let total = 0
        for (let i = 0; i < actionRow.children.length; ++i) {
            const action = actionRow.children[i]
            total += action.implicitWidth + action.Layout.leftMargin + action.Layout.rightMargin
        }
        return total
    }
    readonly property bool overflowing: overflowMenu.count > 0
        && width - 24 - 4 - fullActionsWidth < Math.min(titleText.implicitWidth, minimumTitleWidth)

    implicitHeight: 64
    Material.elevation: 0
    background: Rectangle {
        color: bar.scrolled ? Theme.surfaceContainer : Theme.appBarBackground
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        // Icon buttons carry their own padding: a narrow gap leaves the title its room at 360.
        spacing: 4

        Rectangle {
            objectName: "appBarTitleDot"
            visible: bar.titleDotColor.a > 0
            Layout.rightMargin: 6
            width: 12
            height: 12
            radius: 6
            color: bar.titleDotColor
        }
        Text {
            id: titleText
            objectName: "appBarTitle"
            Layout.fillWidth: true
            Layout.minimumWidth: Math.min(implicitWidth, bar.minimumTitleWidth)
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.appBarTitle
            color: Theme.appBarForeground
        }
        RowLayout {
            id: actionRow
            spacing: 0
        }
        IconButton {
            id: overflowButton
            objectName: "appBarOverflow"
            visible: bar.overflowing
            iconName: "more_vert"
            tip: "Ещё"
            onClicked: overflowMenu.open()

            Menu {
                id: overflowMenu
                objectName: "appBarOverflowMenu"
                y: overflowButton.height
            }
        }
    }
}
