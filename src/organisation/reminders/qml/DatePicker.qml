import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A month calendar for picking one day between `minimumDate` and `maximumDate`, with the
// previous and next month buttons. Week starts on Monday (Russian locale).
ColumnLayout {
    id: picker

    property date selectedDate: new Date()
    property date minimumDate: new Date(1970, 0, 1)
    property date maximumDate: new Date(9999, 11, 31)
    property int shownYear: selectedDate.getFullYear()
    property int shownMonth: selectedDate.getMonth()

    readonly property var locale: Qt.locale("ru_RU")

    signal picked(date day)

    spacing: 4

    function dayNumber(d) { return d.getFullYear() * 10000 + d.getMonth() * 100 + d.getDate() }
    function selectable(d) {
        return dayNumber(d) >= dayNumber(minimumDate) && dayNumber(d) <= dayNumber(maximumDate)
    }
    function canShow(year, month) {
        const index = year * 12 + month
        return index >= minimumDate.getFullYear() * 12 + minimumDate.getMonth()
            && index <= maximumDate.getFullYear() * 12 + maximumDate.getMonth()
    }
    function shift(months) {
        const index = shownYear * 12 + shownMonth + months
        if (canShow(Math.floor(index / 12), index % 12)) {
            shownYear = Math.floor(index / 12)
            shownMonth = index % 12
        }
    }
    function showSelected() {
        shownYear = selectedDate.getFullYear()
        shownMonth = selectedDate.getMonth()
    }

    RowLayout {
        Layout.fillWidth: true

        Text {
            objectName: "datePickerMonth"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: {
                const name = picker.locale.standaloneMonthName(picker.shownMonth, Locale.LongFormat)
                return name.charAt(0).toUpperCase() + name.slice(1) + " " + picker.shownYear
            }
            textFormat: Text.PlainText
            font: Theme.titleSmall
            color: Theme.onSurface
        }
        IconButton {
            objectName: "previousMonthButton"
            iconName: "chevron_left"
            tip: "Предыдущий месяц"
            enabled: picker.canShow(Math.floor((picker.shownYear * 12 + picker.shownMonth - 1) / 12),
                                    (picker.shownYear * 12 + picker.shownMonth - 1) % 12)
            onClicked: picker.shift(-1)
        }
        IconButton {
            objectName: "nextMonthButton"
            iconName: "chevron_right"
            tip: "Следующий месяц"
            enabled: picker.canShow(Math.floor((picker.shownYear * 12 + picker.shownMonth + 1) / 12),
                                    (picker.shownYear * 12 + picker.shownMonth + 1) % 12)
            onClicked: picker.shift(1)
        }
    }

    DayOfWeekRow {
        Layout.fillWidth: true
        locale: picker.locale
        delegate: Text {
            required property string shortName
            text: shortName
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: Theme.labelMedium
            color: Theme.onSurfaceVariant
        }
    }

    MonthGrid {
        id: grid
        objectName: "datePickerGrid"
        Layout.fillWidth: true
        // Six weeks of rows; the grid takes no height from its delegates.
        Layout.preferredHeight: 6 * 36 + 5 * spacing
        month: picker.shownMonth
        year: picker.shownYear
        locale: picker.locale
        spacing: 2

        // The grid handles the clicks on its days itself.
        onClicked: function (date) {
            if (date.getMonth() === grid.month && picker.selectable(date)) {
                picker.selectedDate = date
                picker.picked(date)
            }
        }

        delegate: Item {
            id: cell
            required property var model
            readonly property bool inMonth: model.month === grid.month
            readonly property bool enabledDay: inMonth && picker.selectable(model.date)
            readonly property bool selected: inMonth && picker.dayNumber(model.date) === picker.dayNumber(picker.selectedDate)

            objectName: "day_" + model.year + "_" + (model.month + 1) + "_" + model.day
            implicitHeight: 36
            opacity: inMonth ? 1 : 0

            Rectangle {
                anchors.centerIn: parent
                width: 34
                height: 34
                radius: 17
                color: cell.selected ? Theme.primary : "transparent"
                border.width: cell.model.today && !cell.selected ? 1 : 0
                border.color: Theme.primary
            }
            Text {
                anchors.centerIn: parent
                text: cell.model.day
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: cell.selected ? Theme.onPrimary : (cell.enabledDay ? Theme.onSurface : Theme.outline)
            }
        }
    }
}
