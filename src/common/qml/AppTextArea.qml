import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// The multi-line form of AppTextField: grows with its text from `minimumLines` up to
// `maximumLines`, then scrolls.
FocusScope {
    id: field

    property alias text: input.text
    property alias label: frame.label
    property alias leadingIconName: frame.leadingIconName
    property alias trailingIconName: frame.trailingIconName
    property alias trailingTip: frame.trailingTip
    property alias trailingComponent: frame.trailingComponent
    readonly property alias trailingItem: frame.trailingItem
    property alias errorText: frame.errorText
    property alias supportingText: frame.supportingText
    property string placeholderText
    property alias readOnly: input.readOnly
    property alias input: input
    property int minimumLines: 3
    property int maximumLines: 10

    signal trailingClicked()

    readonly property real lineHeight: fontMetrics.height

    implicitWidth: frame.implicitWidth
    implicitHeight: frame.implicitHeight
    activeFocusOnTab: true

    FontMetrics { id: fontMetrics; font: Theme.bodyLarge }

    // Tab and Shift+Tab move the focus on, as in every desktop form, instead of typing a tab.
    function moveFocus(forward) {
        // Backwards from the scope itself: the text area inside it comes right after it.
        const next = (forward ? input : field).nextItemInFocusChain(forward)
        if (next && next !== field && next !== input)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    FieldFrame {
        id: frame
        objectName: field.objectName
        anchors.fill: parent
        multiline: true
        active: input.activeFocus
        hasText: input.text !== "" || input.preeditText !== ""
        editorHeight: Math.min(Math.max(input.contentHeight, field.lineHeight * field.minimumLines),
                               field.lineHeight * field.maximumLines)
        onTrailingClicked: field.trailingClicked()

        Flickable {
            id: flick
            anchors.fill: parent
            contentWidth: width
            contentHeight: input.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            TextArea.flickable: TextArea {
                id: input
                objectName: field.objectName !== "" ? field.objectName + "Input" : ""
                focus: true
                padding: 0
                topPadding: 0
                bottomPadding: 0
                leftPadding: 0
                rightPadding: 0
                background: null
                font: Theme.bodyLarge
                color: Theme.onSurface
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: frame.floated || frame.label === "" ? field.placeholderText : ""
                placeholderTextColor: Theme.onSurfaceVariant
                selectByMouse: true
                Keys.onTabPressed: (event) => { field.moveFocus(true); event.accepted = true }
                Keys.onBacktabPressed: (event) => { field.moveFocus(false); event.accepted = true }
            }
        }
    }
}
