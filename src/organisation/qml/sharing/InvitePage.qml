import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.OrganisationCore

// "/invite/:token": what an invite link grants and, for a signed-in user, accepting it; a
// signed-out visitor signs in first and comes back here.
Page {
    id: root

    // The router's page; its `parameters.token` is the invite.
    property var page: ({})
    readonly property alias inviteState: invite

    objectName: "invitePage"
    background: Rectangle { color: Theme.background }

    InvitePageState {
        id: invite
        token: root.page && root.page.parameters && root.page.parameters.token ? root.page.parameters.token : ""
        onAccepted: (id) => AppRouter.go("/collection/" + encodeURIComponent(id))
    }

    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 4
            IconButton {
                objectName: "closeInvite"
                iconName: "close"
                tip: "Закрыть"
                onClicked: AppRouter.go(invite.closeLocation)
            }
            Text {
                Layout.fillWidth: true
                text: "Приглашение"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.appBarTitle
                color: Theme.appBarForeground
            }
        }
    }

    BusyIndicator {
        objectName: "inviteLoading"
        anchors.centerIn: parent
        visible: invite.status === InvitePageState.Loading
        running: visible
    }

    ColumnLayout {
        objectName: "inviteMessage"
        visible: invite.status === InvitePageState.Failed || invite.status === InvitePageState.NotFound
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 0
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: invite.status === InvitePageState.Failed ? "cloud_off" : "link_off"
            size: 56
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "inviteMessageTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: invite.status === InvitePageState.Failed ? "Не удалось загрузить приглашение"
                                                           : "Приглашение не найдено"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: invite.status === InvitePageState.Failed ? invite.errorText
                                                           : "Ссылка может быть неверной или отозванной."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
    }

    ColumnLayout {
        objectName: "inviteDetails"
        visible: invite.status === InvitePageState.Found
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 432)
        spacing: 0

        readonly property color tint: invite.collectionColor !== "" ? invite.collectionColor : Theme.primary

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 48
                height: 48
                radius: 12
                color: Qt.rgba(parent.parent.tint.r, parent.parent.tint.g, parent.parent.tint.b, 0.15)
                Icon {
                    anchors.centerIn: parent
                    name: "folder_open"
                    color: parent.parent.parent.tint
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "inviteCollectionName"
                    Layout.fillWidth: true
                    text: invite.collectionName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.titleLarge
                    color: Theme.onSurface
                }
                Text {
                    objectName: "inviteRoleLine"
                    Layout.fillWidth: true
                    text: invite.roleLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }
        }

        Rectangle {
            objectName: "inviteNotice"
            Layout.fillWidth: true
            Layout.topMargin: 24
            readonly property bool valid: invite.inviteStatus === "valid"
            implicitHeight: noticeRow.implicitHeight + 24
            radius: 10
            color: valid ? Theme.primaryContainer : Theme.errorContainer
            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Icon {
                    name: invite.noticeIcon
                    size: 22
                    color: parent.parent.valid ? Theme.onPrimaryContainer : Theme.onErrorContainer
                }
                Text {
                    objectName: "inviteNoticeText"
                    Layout.fillWidth: true
                    text: invite.noticeText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium
                    color: parent.parent.valid ? Theme.onPrimaryContainer : Theme.onErrorContainer
                }
            }
        }

        FilledButton {
            objectName: "acceptInvite"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: invite.inviteStatus === "valid" && invite.signedIn
            enabled: !invite.accepting
            busy: invite.accepting
            iconName: "check"
            text: invite.accepting ? "Принимаем…" : "Принять"
            onClicked: invite.accept()
        }
        FilledButton {
            objectName: "signInToAccept"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: invite.inviteStatus === "valid" && !invite.signedIn
            iconName: "login"
            text: "Войти и принять"
            onClicked: AppRouter.go(invite.signInLocation)
        }
    }
}
