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

        AppComboBox {
            objectName: "linkRole"
            width: 140
            enabled: !invites.busy
            model: invites.roleChoices
            currentIndex: invites.roleIndex
            onActivated: (index) => invites.roleIndex = index
        }
        AppComboBox {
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

    LinkBox {
        objectName: "inviteLinkBox"
        Layout.fillWidth: true
        Layout.topMargin: 12
        visible: invites.link !== ""
        link: invites.link
        textName: "inviteLinkText"
        copyName: "copyInviteLink"
        shareName: "shareInviteLink"
        onCopyClicked: invites.copyLink()
        onShareClicked: invites.shareLink()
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
