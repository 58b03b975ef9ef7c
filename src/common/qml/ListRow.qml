import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme

// A list row: optional leading icon, a headline with optional supporting text, a slot for trailing
// items, the state layer on hover and press, and the selected look (secondary container).
ItemDelegate {
    id: row

    property string headline
    property string supportingText
    property string leadingIconName
    property color leadingIconColor: selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
    property bool selected: false
    property int radius: 0
    // More than one: the supporting text wraps up to that many lines (the row grows with it).
    property int supportingLineLimit: 1
    default property alias trailing: trailingRow.data

    implicitHeight: supportingText !== "" ? 72 : 56
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: headline

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: row.radius
        color: row.selected ? Theme.secondaryContainer : "transparent"
        clip: true

        StateLayer {
            radius: row.radius
            tint: row.selected ? Theme.onSecondaryContainer : Theme.onSurface
            hovered: row.hovered
            pressed: row.down
            focused: row.visualFocus
        }
    }

    contentItem: RowLayout {
        spacing: 16

        Icon {
            visible: row.leadingIconName !== ""
            name: row.leadingIconName
            size: 24
            color: row.leadingIconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: row.headline
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyLarge
                color: row.selected ? Theme.onSecondaryContainer : Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                visible: row.supportingText !== ""
                text: row.supportingText
                textFormat: Text.PlainText
                wrapMode: row.supportingLineLimit > 1 ? Text.Wrap : Text.NoWrap
                maximumLineCount: row.supportingLineLimit
                elide: Text.ElideRight
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
        }
        RowLayout {
            id: trailingRow
            spacing: 8
        }
    }
}
