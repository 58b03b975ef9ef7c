import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.RemindersCore

// The reminder of one card: what it says now, quick choices, the day and the time, and the
// buttons that set, change or remove it. Finishes (the sheet closes) once the write has run.
Item {
    id: sheet

    property string cardId
    readonly property alias sheetState: reminder

    signal finished(var result)

    objectName: "reminderSheet"
    implicitWidth: 420
    // The actions stay in view below the scrolling part.
    // Its body scrolls on its own between a fixed title and fixed buttons.
    readonly property bool scrollsItself: true
    implicitHeight: column.implicitHeight + 24 + actions.implicitHeight + 32

    ReminderSheetState {
        id: reminder
        cardId: sheet.cardId
        onFinished: sheet.finished(true)
    }

    function startPickers() {
        datePicker.selectedDate = reminder.initialDay
        datePicker.showSelected()
        timePicker.hour = reminder.initialHour
        timePicker.minute = reminder.initialMinute
    }
    Component.onCompleted: startPickers()

    Flickable {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: actions.top
        anchors.bottomMargin: 8
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            RowLayout {
                spacing: 8
                Icon {
                    objectName: "reminderBell"
                    name: reminder.active ? "notifications_active" : "notifications_none"
                    size: 20
                    color: reminder.active ? Theme.primary : Theme.onSurfaceVariant
                }
                Text {
                    text: "Напоминание"
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurface
                }
            }
            Text {
                objectName: "reminderDateText"
                visible: reminder.hasReminder
                text: reminder.dateText
                textFormat: Text.PlainText
                font.family: Theme.bodyLarge.family
                font.pixelSize: Theme.bodyLarge.pixelSize
                font.weight: 600
                color: Theme.onSurface
            }
            Text {
                objectName: "reminderStatusText"
                Layout.fillWidth: true
                text: reminder.statusText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: reminder.active ? Theme.primary : Theme.onSurfaceVariant
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: reminder.quickChoices
                    delegate: AppChip {
                        required property int index
                        required property var modelData
                        objectName: "quickChoice" + index
                        text: modelData.label
                        enabled: !reminder.busy
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.dateText
                        ToolTip.delay: 400
                        onClicked: reminder.applyQuickChoice(index)
                    }
                }
            }

            DatePicker {
                id: datePicker
                objectName: "reminderDatePicker"
                Layout.fillWidth: true
                minimumDate: reminder.firstDay
                maximumDate: reminder.lastDay
            }
            TimePicker {
                id: timePicker
                objectName: "reminderTimePicker"
                Layout.fillWidth: true
            }
        }
    }

    RowLayout {
        id: actions
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 8

        TextButton {
            objectName: "clearReminderButton"
            visible: reminder.hasReminder
            text: "Убрать"
            enabled: !reminder.busy
            onClicked: reminder.clear()
        }
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "cancelReminderButton"
            text: "Отмена"
            onClicked: sheet.finished(undefined)
        }
        FilledButton {
            objectName: "applyReminderButton"
            text: reminder.applyText
            enabled: !reminder.busy && reminder.canApplyDay(datePicker.selectedDate.getFullYear(),
                                                      datePicker.selectedDate.getMonth() + 1,
                                                      datePicker.selectedDate.getDate(),
                                                      timePicker.hour, timePicker.minute)
            onClicked: reminder.applyDay(datePicker.selectedDate.getFullYear(),
                                      datePicker.selectedDate.getMonth() + 1,
                                      datePicker.selectedDate.getDate(), timePicker.hour, timePicker.minute)
        }
    }
}
