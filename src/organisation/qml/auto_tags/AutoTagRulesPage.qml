import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.Cards
import Tavrin.OrganisationCore

// "/settings/auto-tags": the user's auto-tag rules, each with its switch and delete button; a tap
// edits a rule, "Правило" adds one, and the bar's action applies every enabled rule to all cards.
Page {
    id: root

    property var page: ({})
    readonly property alias rulesState: pageState
    // The apply-to-all dialog while it is open; it goes with the page.
    property var applyDialogShown: null

    objectName: "autoTagRulesPage"
    background: Rectangle { color: Theme.background }

    Component.onDestruction: if (applyDialogShown) applyDialogShown.close()

    AutoTagRulesPageState {
        id: pageState
        // Anything but "Применить" (closing the dialog included) is a no.
        onApplyConfirmationRequested: {
            root.applyDialogShown = Dialogs.openDialog(applyDialog, {
                title: "Применить правила?",
                text: "Правила будут применены ко всем вашим закладкам. Существующие теги сохранятся, новые — добавятся.",
                confirmText: "Применить"
            }, function (result) {
                // The page may have gone while the dialog was open (it answered no then).
                if (!root || !pageState)
                    return
                root.applyDialogShown = null
                pageState.answerApply(result === true)
            })
            if (!root.applyDialogShown)
                pageState.answerApply(false)
        }
    }

    Component { id: editorComponent; AutoTagRuleEditor {} }
    Component { id: deleteDialog; ConfirmDestructiveDialog {} }
    Component { id: applyDialog; ConfirmDialog { objectName: "applyRulesDialog" } }

    // The editor as a bottom sheet; its rule is saved once it closes with one.
    function openEditor(ruleId) {
        if (!Dialogs.host)
            return null
        const rule = ruleId ? pageState.ruleFor(ruleId) : undefined
        return Dialogs.host.open(editorComponent, { rule: rule }, function (result) {
            if (result !== undefined && result !== null && result !== false)
                pageState.saveRule(result)
        }, true)
    }
    function askDelete(ruleId) {
        return Dialogs.openDialog(deleteDialog, { title: "Удалить правило?", text: pageState.deleteQuestion(ruleId),
                                                  confirmText: "Удалить" },
                                  function (result) { if (result === true) pageState.deleteRule(ruleId) })
    }

    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4

            IconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                iconColor: Theme.appBarForeground
                tip: "Назад"
                onClicked: AppRouter.go("/settings")
            }
            Text {
                Layout.fillWidth: true
                text: "Авто-теги"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.appBarTitle
                color: Theme.appBarForeground
            }
            IconButton {
                objectName: "applyAllRules"
                iconName: "auto_fix_high"
                iconColor: Theme.appBarForeground
                tip: "Применить ко всем закладкам"
                enabled: !pageState.confirmingApply
                onClicked: pageState.applyAllRules()
            }
        }
    }

    BusyIndicator {
        objectName: "rulesLoading"
        anchors.centerIn: parent
        running: pageState.status === AutoTagRulesPageState.Loading
        visible: running
    }

    Text {
        objectName: "rulesError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: pageState.status === AutoTagRulesPageState.Error
        horizontalAlignment: Text.AlignHCenter
        text: pageState.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyLarge
        color: Theme.onSurfaceVariant
    }

    ColumnLayout {
        objectName: "rulesEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: pageState.status === AutoTagRulesPageState.Empty
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "sell"
            size: 56
            color: Theme.outline
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Пока нет правил"
            textFormat: Text.PlainText
            font: Theme.titleMedium
            color: Theme.onSurface
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Создайте правило, чтобы автоматически добавлять теги по домену, URL, заголовку или описанию."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
    }

    ListView {
        id: list
        objectName: "ruleList"
        anchors.fill: parent
        anchors.margins: 12
        visible: pageState.status === AutoTagRulesPageState.Ready
        clip: true
        spacing: 4
        model: pageState.rules
        // Room under the last rule for the floating button.
        footer: Item { width: 1; height: 80 }
        ScrollBar.vertical: ScrollBar {}

        delegate: AutoTagRuleTile {
            id: tileDelegate

            ruleId: model.ruleId
            name: model.name
            ruleEnabled: model.ruleEnabled
            summary: model.summary
            tags: model.tags
            objectName: "rule:" + ruleId
            width: ListView.view.width
            onTapped: root.openEditor(ruleId)
            onToggleRequested: pageState.toggleRule(ruleId)
            onDeleteRequested: root.askDelete(ruleId)

            Connections {
                target: pageState
                function onRulesRestored() { tileDelegate.restoreSwitch() }
            }
        }
    }

    // "Правило": the extended floating button.
    AbstractButton {
        id: fab
        objectName: "addRule"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        implicitHeight: 56
        implicitWidth: fabRow.implicitWidth + 32
        hoverEnabled: true
        Accessible.name: "Правило"
        onClicked: root.openEditor("")

        background: RaisedSurface {
            radius: Theme.fabRadius
            elevation: Theme.fabElevation + (fab.hovered ? 2 : 1)
            color: Theme.primaryContainer
            StateLayer {
                radius: parent.radius
                tint: Theme.onPrimaryContainer
                hovered: fab.hovered
                pressed: fab.pressed
            }
        }
        contentItem: Item {
            RowLayout {
                id: fabRow
                anchors.centerIn: parent
                spacing: 8
                Icon { name: "add"; size: 24; color: Theme.onPrimaryContainer }
                Text {
                    text: "Правило"
                    textFormat: Text.PlainText
                    font: Theme.labelLarge
                    color: Theme.onPrimaryContainer
                }
            }
        }
    }
}
