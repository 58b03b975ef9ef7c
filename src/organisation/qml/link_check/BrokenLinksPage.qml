import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// "/broken-links": runs the link check of every card and lists the cards the backend finds broken
// in the chosen mode, with their stored status and what can be done with each.
Page {
    id: root

    property var page: ({})
    // Shows the saved copy of a card ({ id, title, url }); the reader lives in another module.
    property var openSavedCopy: function (card) {}
    readonly property alias pageState: brokenState

    objectName: "brokenLinksPage"
    background: Rectangle { color: Theme.background }

    BrokenLinksPageState { id: brokenState }

    header: AppBar {
        title: "Проверка ссылок"
        IconButton {
            objectName: "refreshBrokenLinks"
            iconName: "refresh"
            tip: "Обновить список"
            onClicked: brokenState.reload()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 0

            FilledButton {
                id: runButton
                objectName: "runLinkCheck"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                readonly property bool running: brokenState.run && brokenState.run.running
                enabled: !running
                iconName: running ? "" : "network_check"
                leftPadding: running ? 46 : 16
                text: brokenState.progressText
                onClicked: brokenState.startCheck()

                BusyIndicator {
                    objectName: "linkCheckSpinner"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    padding: 0
                    running: runButton.running
                    visible: running
                }
            }
            ProgressBar {
                objectName: "linkCheckProgress"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: runButton.running && brokenState.run.total > 0
                from: 0
                to: Math.max(1, brokenState.run ? brokenState.run.total : 1)
                value: brokenState.run ? brokenState.run.done : 0
            }
            SegmentedButtons {
                objectName: "linkCheckMode"
                Layout.fillWidth: true
                Layout.topMargin: 12
                surfaceColor: Theme.background
                segments: [{ value: 0, label: "Битые" }, { value: 1, label: "+ недоступные" },
                           { value: 2, label: "404/410" }]
                value: brokenState.modeIndex
                onChosen: (value) => brokenState.setModeIndex(value)
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "brokenLinksLoading"
                anchors.centerIn: parent
                running: brokenState.status === BrokenLinksPageState.Loading
                visible: running
            }
            Text {
                objectName: "brokenLinksError"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: brokenState.status === BrokenLinksPageState.Error
                text: brokenState.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.bodyLarge
                color: Theme.error
            }
            ColumnLayout {
                objectName: "brokenLinksEmpty"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: brokenState.status === BrokenLinksPageState.Empty
                spacing: 12
                readonly property bool afterRun: brokenState.run && brokenState.run.hasRun
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: parent.afterRun ? "check_circle" : "network_check"
                    size: 48
                    color: Theme.onSurfaceVariant
                }
                Text {
                    objectName: "brokenLinksEmptyText"
                    Layout.fillWidth: true
                    text: parent.afterRun ? "Битых ссылок не найдено 🎉"
                                          : "Запустите проверку, чтобы найти битые ссылки."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.bodyLarge
                    color: Theme.onSurfaceVariant
                }
            }
            ListView {
                objectName: "brokenLinksList"
                anchors.fill: parent
                visible: brokenState.status === BrokenLinksPageState.Ready
                clip: true
                model: brokenState.cards
                ScrollBar.vertical: ScrollBar { }

                delegate: Column {
                    id: row

                    required property int index
                    required property string cardId
                    required property string title
                    required property string url
                    required property var faviconUrl
                    required property var httpStatus

                    width: ListView.view.width

                    Rectangle {
                        visible: row.index > 0
                        x: 72
                        width: row.width - 72
                        height: 1
                        color: Theme.divider
                    }
                    BrokenLinkTile {
                        objectName: "brokenLink:" + row.cardId
                        width: row.width
                        title: row.title
                        url: row.url
                        faviconUrl: row.faviconUrl || ""
                        badge: brokenState.badgeText(row.httpStatus)
                        hasSavedCopy: brokenState.hasSavedCopy(row.index)
                        onOpenRequested: brokenState.openLink(row.url)
                        onSavedCopyRequested: root.openSavedCopy(brokenState.savedCopyCard(row.index))
                        onTrashRequested: brokenState.moveToTrash(row.cardId)
                    }
                }
            }
        }
    }
}
