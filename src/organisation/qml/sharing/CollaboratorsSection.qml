import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// The members of a collection: invite by e-mail with a role, the list, and removing a member.
ColumnLayout {
    id: section

    property string collectionId

    spacing: 12

    CollaboratorsSectionState {
        id: members
        collectionId: section.collectionId
    }

    // The address, the role and the button side by side; in a narrow dialog one under another.
    GridLayout {
        id: inviteRow
        readonly property bool narrow: section.width < 440
        Layout.fillWidth: true
        columns: narrow ? 1 : 3
        columnSpacing: 8
        rowSpacing: 8

        AppTextField {
            id: emailField
            objectName: "inviteEmail"
            Layout.fillWidth: true
            label: "Email"
            placeholderText: "name@example.com"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            enabled: !members.busy
            text: members.email
            onTextEdited: members.email = text
            onAccepted: members.invite()
        }
        AppComboBox {
            objectName: "inviteRole"
            Layout.fillWidth: inviteRow.narrow
            Layout.preferredWidth: 140
            enabled: !members.busy
            model: members.roleChoices
            currentIndex: members.roleIndex
            onActivated: (index) => members.roleIndex = index
        }
        FilledButton {
            objectName: "inviteButton"
            Layout.alignment: inviteRow.narrow ? Qt.AlignRight : Qt.AlignVCenter
            text: "Пригласить"
            busy: members.busy
            enabled: !members.busy
            onClicked: members.invite()
        }
    }

    BusyIndicator {
        objectName: "collaboratorsLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 16
        Layout.bottomMargin: 16
        visible: members.status === CollaboratorsSectionState.Loading
        running: visible
    }
    Text {
        objectName: "collaboratorsError"
        Layout.fillWidth: true
        visible: members.status === CollaboratorsSectionState.Error
        text: members.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.error
    }
    Text {
        objectName: "collaboratorsEmpty"
        Layout.fillWidth: true
        visible: members.status === CollaboratorsSectionState.Ready && members.collaborators.length === 0
        text: "Пока никого не пригласили."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
    }
    Repeater {
        model: members.status === CollaboratorsSectionState.Ready ? members.collaborators : []
        delegate: RowLayout {
            required property var modelData
            objectName: "collaborator:" + modelData.email
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: Theme.secondaryContainer
                Text {
                    anchors.centerIn: parent
                    text: modelData.avatarLetter
                    textFormat: Text.PlainText
                    font: Theme.titleSmall
                    color: Theme.onSecondaryContainer
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: modelData.email
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                }
                Text {
                    objectName: "collaboratorRole"
                    text: modelData.roleLabel
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
            IconButton {
                objectName: "removeCollaborator"
                iconName: "close"
                iconSize: 18
                tip: "Убрать"
                onClicked: members.remove(modelData.userId)
            }
        }
    }
}
