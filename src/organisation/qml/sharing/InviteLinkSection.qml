import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// A one-time invite link: role, lifetime, the created link with copy and share.
ColumnLayout {
    id: section

    property string collectionId

    spacing: 0

    InviteLinkSectionState {
        id: invites
        collectionId: section.collectionId
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8

        ComboBox {
            objectName: "linkRole"
            width: 140
            enabled: !invites.busy
            model: invites.roleChoices
            currentIndex: invites.roleIndex
            onActivated: (index) => invites.roleIndex = index
        }
        ComboBox {
            objectName: "linkLifetime"
            width: 120
            enabled: !invites.busy
            model: invites.lifetimeChoices
            currentIndex: invites.lifetimeIndex
            onActivated: (index) => invites.lifetimeIndex = index
        }
        TonalButton {
            objectName: "createInviteLink"
            text: invites.createLabel
            busy: invites.busy
            enabled: !invites.busy
            onClicked: invites.create()
        }
    }

    Rectangle {
        objectName: "inviteLinkBox"
        Layout.fillWidth: true
        Layout.topMargin: 12
        visible: invites.link !== ""
        implicitHeight: linkRow.implicitHeight + 20
        radius: 8
        color: Theme.surfaceContainerHighest

        RowLayout {
            id: linkRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            spacing: 4
            TextEdit {
                objectName: "inviteLinkText"
                Layout.fillWidth: true
                text: invites.link
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font: Theme.bodyMedium
                color: Theme.onSurface
            }
            IconButton {
                objectName: "copyInviteLink"
                iconName: "content_copy"
                iconSize: 18
                tip: "Скопировать"
                onClicked: invites.copyLink()
            }
            IconButton {
                objectName: "shareInviteLink"
                iconName: "share"
                iconSize: 18
                tip: "Поделиться"
                onClicked: invites.shareLink()
            }
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 6
        visible: invites.link !== ""
        text: "Одноразовая. Кто первым войдёт и нажмёт «Принять» — тот и получит доступ."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.onSurfaceVariant
    }
}
