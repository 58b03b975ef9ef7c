import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// The rule editor sheet: name, how conditions combine, the conditions, the tags to add and the
// switch. Finishes with the rule to store on "Сохранить"; a dismissal discards the input.
Item {
    id: sheet

    // The rule to edit, as the page state hands it out; empty for a new rule.
    property var rule
    readonly property alias editor: editorState

    signal finished(var result)

    objectName: "autoTagRuleEditor"
    implicitWidth: 560
    // Its whole form scrolls on its own.
    readonly property bool scrollsItself: true
    implicitHeight: column.implicitHeight + 24

    RuleEditorState { id: editorState }
    Component.onCompleted: editorState.startWith(sheet.rule)

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            width: sheet.width - 40
            spacing: 12

            Text {
                objectName: "editorHeading"
                Layout.fillWidth: true
                text: editorState.heading
                textFormat: Text.PlainText
                font: Theme.titleLarge
                color: Theme.onSurface
            }
            AppTextField {
                objectName: "ruleName"
                Layout.fillWidth: true
                label: "Название"
                placeholderText: "Например: GitHub → dev"
                text: editorState.name
                onTextEdited: editorState.name = text
            }
            GridLayout {
                Layout.fillWidth: true
                // In a narrow sheet the choice goes under its label.
                columns: width < 480 ? 1 : 2
                columnSpacing: 12
                rowSpacing: 8
                Text {
                    text: "Совпадение:"
                    textFormat: Text.PlainText
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                }
                SegmentedButtons {
                    objectName: "matchSegments"
                    Layout.fillWidth: true
                    segments: [
                        { value: true, label: "Все условия (И)" },
                        { value: false, label: "Любое (ИЛИ)" },
                    ]
                    value: editorState.matchAll
                    onChosen: (value) => editorState.matchAll = value
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: "Условия"
                    textFormat: Text.PlainText
                    font: Theme.titleSmall
                    color: Theme.onSurface
                }
                TextButton {
                    objectName: "addCondition"
                    iconName: "add"
                    text: "Добавить"
                    onClicked: editorState.addCondition()
                }
            }
            Repeater {
                objectName: "conditionRows"
                model: editorState.conditions

                RuleConditionRow {
                    Layout.fillWidth: true
                    fieldChoices: editorState.fieldChoices
                    operatorChoices: editorState.operatorChoices
                    removable: editorState.canRemoveConditions
                    onFieldChosen: (key, field) => editorState.setConditionField(key, field)
                    onOperatorChosen: (key, op) => editorState.setConditionOperator(key, op)
                    onValueEdited: (key, value) => editorState.setConditionValue(key, value)
                    onRemoveRequested: (key) => editorState.removeCondition(key)
                }
            }
            AppTextField {
                objectName: "ruleTags"
                Layout.fillWidth: true
                label: "Теги для добавления"
                supportingText: "Разделяйте запятыми"
                placeholderText: "tag1, tag2, tag3"
                text: editorState.tagsText
                onTextEdited: editorState.tagsText = text
            }
            AppSwitch {
                objectName: "ruleEnabled"
                Layout.fillWidth: true
                text: "Включено"
                checked: editorState.enabled
                onToggled: editorState.enabled = checked
            }
            FilledButton {
                objectName: "saveRule"
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                implicitHeight: 48
                text: "Сохранить"
                enabled: editorState.canSave
                onClicked: sheet.finished(editorState.builtRule())
            }
        }
    }
}
