import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.Cards
import Tavrin.RemindersCore

// "/reminders": the upcoming reminders, soonest first, with pull to refresh; a loading
// indicator, the error view, or a note on how to set one when there is none.
Page {
    id: root

    property var page: ({})

    readonly property alias pageState: remindersState
    readonly property string shownView: {
        switch (remindersState.status) {
        case RemindersPageState.Loading: return "loading"
        case RemindersPageState.Error: return "error"
        case RemindersPageState.Empty: return "empty"
        default: return "list"
        }
    }

    objectName: "remindersPage"
    background: Rectangle { color: Theme.background }
    header: AppBar { title: "Напоминания" }

    RemindersPageState { id: remindersState }

    BusyIndicator {
        objectName: "remindersLoading"
        anchors.centerIn: parent
        visible: root.shownView === "loading"
        running: visible
    }

    RemindersErrorView {
        anchors.fill: parent
        visible: root.shownView === "error"
        errorText: remindersState.errorText
    }

    // Scrollable, so that pull to refresh works on the empty page too.
    Flickable {
        id: emptyView
        objectName: "remindersEmpty"
        anchors.fill: parent
        visible: root.shownView === "empty"
        contentHeight: Math.max(height + 1, emptyColumn.implicitHeight + 120)
        boundsBehavior: Flickable.DragOverBounds

        Column {
            id: emptyColumn
            y: 120
            x: 24
            width: parent.width - 48
            spacing: 16

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "notifications_none"
                size: 64
                color: Theme.onSurfaceVariant
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Нет запланированных напоминаний"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.titleMedium
                color: Theme.onSurface
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Откройте закладку и нажмите «Задать напоминание», чтобы получить уведомление позже."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
        }
    }

    ListView {
        id: list
        objectName: "remindersList"
        anchors.fill: parent
        visible: root.shownView === "list"
        model: remindersState.reminders
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Column {
            id: row
            required property int index
            required property var card
            required property string cardId
            required property string title
            required property string dateText
            required property string timeUntilText

            width: ListView.view.width

            ReminderListItem {
                width: parent.width
                card: row.card
                cardId: row.cardId
                title: row.title
                dateText: row.dateText
                timeUntilText: row.timeUntilText
                onOpened: id => AppRouter.push("/bookmark/" + id)
                onRemoveClicked: id => remindersState.removeReminder(id)
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.divider
                visible: row.index < list.count - 1
            }
        }
    }

    PullToRefresh {
        anchors.fill: parent
        flickable: root.shownView === "empty" ? emptyView : list
        refreshing: remindersState.refreshing
        onRefresh: remindersState.refresh()
    }
}
