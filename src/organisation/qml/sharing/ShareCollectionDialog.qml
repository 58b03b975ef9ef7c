import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// "Поделиться коллекцией": the public read-only link, the members invited by e-mail and the
// one-time invite link. While the collection is not in the loaded list, only "Коллекция
// недоступна".
Item {
    id: dialog

    property string collectionId

    signal finished(var result)

    objectName: "shareCollectionDialog"
    implicitWidth: 528
    // Its body scrolls on its own between a fixed title and fixed buttons.
    readonly property bool scrollsItself: true
    implicitHeight: share.found ? titleText.implicitHeight + scroller.contentHeight + closeButton.implicitHeight + 24 + 16 + 16 + 24
                                : unavailable.implicitHeight + 48

    ShareDialogState {
        id: share
        collectionId: dialog.collectionId
    }

    Text {
        id: unavailable
        objectName: "shareUnavailable"
        visible: !share.found
        anchors.centerIn: parent
        text: "Коллекция недоступна"
        textFormat: Text.PlainText
        font: Theme.bodyLarge
        color: Theme.onSurface
    }

    Text {
        id: titleText
        visible: share.found
        x: 24
        y: 24
        width: parent.width - 48
        text: "Поделиться коллекцией"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.headlineSmall
        color: Theme.onSurface
    }

    Flickable {
        id: scroller
        visible: share.found
        anchors.top: titleText.bottom
        anchors.topMargin: 16
        anchors.bottom: closeButton.top
        anchors.bottomMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: sections.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: sections
            x: 24
            width: scroller.width - 48
            spacing: 0

            IconLabelRow {
                Layout.fillWidth: true
                icon: "link"
                label: "Публичная ссылка"
            }
            Text {
                objectName: "publicExplanation"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: share.linkOn
                      ? "Любой, у кого есть ссылка, увидит закладки этой коллекции. Закладки останутся доступны только для чтения."
                      : "Откройте коллекцию по ссылке — её смогут посмотреть все, у кого она есть. Файлы и приватные заметки не передаются."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
            LinkBox {
                objectName: "publicLinkBox"
                Layout.fillWidth: true
                Layout.topMargin: 12
                visible: share.linkOn
                link: share.publicLink
                textName: "publicLinkText"
                copyName: "copyPublicLink"
                shareName: "sharePublicLink"
                onCopyClicked: share.copyPublicLink()
                onShareClicked: share.sharePublicLink()
            }
            Loader {
                Layout.topMargin: 8
                sourceComponent: share.linkOn ? switchOff : switchOn
                Component {
                    id: switchOff
                    TonalButton {
                        objectName: "publicLinkSwitch"
                        text: "Отключить ссылку"
                        busy: share.busy
                        enabled: !share.busy
                        onClicked: share.togglePublicLink()
                    }
                }
                Component {
                    id: switchOn
                    FilledButton {
                        objectName: "publicLinkSwitch"
                        text: "Включить ссылку"
                        busy: share.busy
                        enabled: !share.busy
                        onClicked: share.togglePublicLink()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.preferredHeight: 1
                color: Theme.divider
            }
            IconLabelRow {
                Layout.fillWidth: true
                Layout.topMargin: 16
                icon: "group"
                label: "Участники"
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Пригласите по email — участники смогут читать закладки, редакторы — добавлять и изменять их."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
            CollaboratorsSection {
                objectName: "collaboratorsSection"
                Layout.fillWidth: true
                Layout.topMargin: 12
                collectionId: dialog.collectionId
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.preferredHeight: 1
                color: Theme.divider
            }
            IconLabelRow {
                Layout.fillWidth: true
                Layout.topMargin: 16
                icon: "link"
                label: "Ссылка-приглашение"
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Альтернатива email: сгенерируйте ссылку — её может принять любой залогиненный пользователь. Ссылка одноразовая и действует до 90 дней."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
            InviteLinkSection {
                objectName: "inviteLinkSection"
                Layout.fillWidth: true
                Layout.topMargin: 12
                collectionId: dialog.collectionId
            }
        }
    }

    TextButton {
        id: closeButton
        objectName: "closeShareDialog"
        visible: share.found
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        text: "Закрыть"
        enabled: !share.busy
        onClicked: dialog.finished(undefined)
    }
}
