import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The AI row of the card page: "Нейроописание", "Нейротеги" and "Спросить" side by side, 8 apart,
// all disabled while an action runs, all as high as the highest (a narrow window puts the long
// label on two lines). Nothing at all while AI is off in the settings.
Item {
    id: panel

    property string cardId
    // Whether the user may change the card: "Нейротеги" is offered only then.
    property bool canEdit: true
    // The card page takes no room for a hidden panel.
    readonly property bool shown: aiState.enabled
    readonly property alias panelState: aiState

    // The card's stored tags changed (the page reads the card again when its list lacks it).
    signal cardUpdated()

    objectName: "aiPanel"
    visible: shown
    implicitHeight: shown ? row.implicitHeight + 20 : 0
    implicitWidth: shown ? row.implicitWidth : 0

    AiPanelState {
        id: aiState
        cardId: panel.cardId
        onDescriptionReady: function (summary) {
            Dialogs.openAdaptive(descriptionDialog, { summary: summary },
                                 function (keep) { aiState.finishDescription(keep === true) })
        }
        onTagsReady: function (suggestions) {
            Dialogs.openAdaptive(tagsDialog, { suggestions: suggestions },
                                 function (chosen) { aiState.finishTags(chosen ? chosen : []) })
        }
        onCardUpdated: panel.cardUpdated()
    }

    Component { id: descriptionDialog; AiDescriptionDialog {} }
    Component { id: tagsDialog; AiTagsDialog {} }
    Component { id: askDialog; AiAskDialog {} }

    RowLayout {
        id: row
        y: 20
        width: parent.width
        spacing: 8
        AiActionChip {
            objectName: "aiDescriptionChip"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            text: "Нейроописание"
            labelText: "Нейро\u00adописание"
            iconName: "auto_awesome"
            enabled: !aiState.busy
            onClicked: aiState.runAiDescription()
        }
        AiActionChip {
            objectName: "aiTagsChip"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            visible: panel.canEdit
            text: "Нейротеги"
            iconName: "sell"
            enabled: !aiState.busy
            onClicked: aiState.runAiTags()
        }
        AiActionChip {
            objectName: "aiAskChip"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            text: "Спросить"
            iconName: "chat_bubble_outline"
            enabled: !aiState.busy
            onClicked: Dialogs.openDialog(askDialog, { cardId: panel.cardId }, null)
        }
    }
}
