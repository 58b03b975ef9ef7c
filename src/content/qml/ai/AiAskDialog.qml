import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// "Спросить у карточки": the questions asked so far with their answers, oldest first and scrolled
// to the newest, above a one-line question field of at most 2,000 characters. Enter or the send
// button asks; while an answer is awaited a small progress circle stands in for the button. The
// history lives as long as the dialog.
FocusScope {
    id: dialog

    property string cardId
    readonly property alias askState: askState

    signal finished(var result)

    objectName: "aiAskDialog"
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 48

    Component.onCompleted: field.input.forceActiveFocus()

    AiAskState {
        id: askState
        cardId: dialog.cardId
        onQuestionAnswered: field.text = ""
    }

    function submit() {
        askState.submitQuestion(field.text)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Спросить у карточки"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        ListView {
            id: history
            objectName: "aiAskHistory"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 360)
            visible: count > 0
            clip: true
            model: askState.history
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
            // The newest entry stays in view.
            onCountChanged: Qt.callLater(positionViewAtEnd)
            onContentHeightChanged: Qt.callLater(positionViewAtEnd)
            delegate: Column {
                required property string question
                required property string answer
                width: ListView.view.width
                Text {
                    width: parent.width
                    text: "Вы: " + question
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.bodyMedium.family
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Item { width: 1; height: 4 }
                Text {
                    objectName: "aiAskAnswer"
                    width: parent.width
                    text: answer
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                Item { width: 1; height: 12 }
            }
        }
        AppTextField {
            id: field
            objectName: "aiQuestionField"
            Layout.fillWidth: true
            placeholderText: "Вопрос по содержимому…"
            // The service refuses a longer question: the field takes no more, and says so as the
            // limit comes near.
            maximumLength: askState.maxQuestionLength
            supportingText: text.length >= askState.maxQuestionLength
                            ? "Вопрос не длиннее " + askState.maxQuestionLength + " знаков"
                            : text.length >= askState.maxQuestionLength * 0.9
                              ? text.length + " / " + askState.maxQuestionLength + " знаков" : ""
            trailingIconName: askState.asking ? "" : "send"
            trailingTip: "Отправить"
            onAccepted: dialog.submit()
            onTrailingClicked: dialog.submit()

            BusyIndicator {
                objectName: "aiAskProgress"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                visible: askState.asking
                running: visible
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "aiAskCloseButton"
                text: "Закрыть"
                onClicked: dialog.finished(undefined)
            }
        }
    }
}
