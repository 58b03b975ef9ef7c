import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One condition of the rule editor: the field, the operator and the value (widths 3 : 3 : 4), and
// a button that removes the row. The row edits the condition of its own key only. Where the three
// do not fit with their texts whole, the value and the button go to a line of their own.
GridLayout {
    id: row

    required property int conditionKey
    required property string field
    required property string conditionOperator
    required property string value
    property var fieldChoices: []
    property var operatorChoices: []
    property bool removable: true

    signal fieldChosen(int key, string field)
    signal operatorChosen(int key, string op)
    signal valueEdited(int key, string value)
    signal removeRequested(int key)

    // Below this width the choices' texts ("Заголовок", "заканчивается") would be cut.
    readonly property bool stacked: width < 520

    objectName: "conditionRow:" + conditionKey
    columns: stacked ? 1 : 2
    rowSpacing: 8
    columnSpacing: 8

    function indexOf(choices, value) {
        for (let i = 0; i < choices.length; ++i) {
            if (choices[i].value === value)
                return i
        }
        return -1
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 6
        Layout.minimumWidth: 0
        spacing: 8

        AppComboBox {
            objectName: "conditionField"
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            Layout.minimumWidth: 0
            Accessible.name: "Поле"
            textRole: "label"
            valueRole: "value"
            model: row.fieldChoices
            currentIndex: row.indexOf(row.fieldChoices, row.field)
            onActivated: (index) => row.fieldChosen(row.conditionKey, row.fieldChoices[index].value)
        }
        AppComboBox {
            objectName: "conditionOperator"
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            Layout.minimumWidth: 0
            Accessible.name: "Оператор"
            textRole: "label"
            valueRole: "value"
            model: row.operatorChoices
            currentIndex: row.indexOf(row.operatorChoices, row.conditionOperator)
            onActivated: (index) => row.operatorChosen(row.conditionKey, row.operatorChoices[index].value)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 4
        Layout.minimumWidth: 0
        spacing: 8

        AppTextField {
            id: valueField
            objectName: "conditionValue"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            label: "Значение"
            text: row.value
            onTextEdited: row.valueEdited(row.conditionKey, valueField.text)
        }
        IconButton {
            objectName: "removeCondition"
            iconName: "close"
            tip: "Убрать"
            enabled: row.removable
            onClicked: row.removeRequested(row.conditionKey)
        }
    }
}
