import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore

// The screen of one card ("/bookmark/:id"): a spinner while the card is read, the failure, "Карточка
// не найдена" for a trashed or unknown card, else the card with its actions.
Page {
    id: root

    // The router's page; parameters.id is the card.
    property var page: ({})
    // Openers the application gives: the card editor (card JSON, onClosed) and a side panel of a
    // later feature (title). Without them those buttons do nothing.
    property var openCardEditor: null
    property var openPlaceholderPanel: null
    property var openReminderSheet: null
    // The AI panel shown among the card's blocks.
    property Component aiPanel: null
    property Component attachmentsPanel: null
    // The card's "Файлы" list among its blocks.
    property Component cardFiles: null
    readonly property alias pageState: cardState

    objectName: "cardPage"
    background: Rectangle { color: Theme.background }

    CardPageState {
        id: cardState
        cardId: root.page && root.page.parameters && root.page.parameters.id ? root.page.parameters.id : ""
    }

    // F, as the shortcuts help says: the favourite of the card shown.
    function toggleFavoriteByKey() {
        if (cardState.status === CardPageState.Ready)
            cardState.toggleFavorite()
    }

    function back() {
        if (AppRouter.canPop)
            AppRouter.pop()
        else
            AppRouter.go("/home")
    }

    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }

        IconButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: Theme.appBarForeground
            tip: "Назад"
            onClicked: root.back()
        }
    }

    BusyIndicator {
        objectName: "cardPageSpinner"
        anchors.centerIn: parent
        visible: cardState.status === CardPageState.Loading
        running: visible
    }
    Text {
        objectName: "cardPageMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: cardState.status === CardPageState.Failed || cardState.status === CardPageState.NotFound
        horizontalAlignment: Text.AlignHCenter
        text: cardState.status === CardPageState.Failed ? cardState.errorText : "Карточка не найдена"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyLarge
        color: Theme.onSurfaceVariant
    }
    Loader {
        anchors.fill: parent
        active: cardState.status === CardPageState.Ready
        sourceComponent: CardDetailView {
            pageState: root.pageState
            openCardEditor: root.openCardEditor
            openPlaceholderPanel: root.openPlaceholderPanel
            openReminderSheet: root.openReminderSheet
            aiPanel: root.aiPanel
            attachmentsPanel: root.attachmentsPanel
            cardFiles: root.cardFiles
            onLeave: root.back()
        }
    }
}
