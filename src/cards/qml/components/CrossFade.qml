import QtQuick

// Shows the view made for `key` and cross-fades to a new one whenever the key changes: the new
// view fades in with an ease-out curve while the old one fades out with an ease-in curve, both
// over `duration`; the old view is destroyed afterwards.
Item {
    id: fade

    property string key
    // key -> Component
    property var componentFor: function (key) { return null }
    property int duration: 300
    readonly property Item item: current

    property Item current: null
    property bool ready: false

    onKeyChanged: if (ready) rebuild()
    Component.onCompleted: {
        ready = true
        rebuild()
    }

    function rebuild() {
        const component = componentFor(key)
        const previous = current
        current = component ? component.createObject(fade, { opacity: previous ? 0 : 1 }) : null
        if (current) {
            current.width = Qt.binding(function () { return fade.width })
            current.height = Qt.binding(function () { return fade.height })
        }
        if (previous) {
            previous.enabled = false
            previous.z = -1
            fadeOut.createObject(fade, { target: previous }).start()
            if (current)
                fadeIn.createObject(fade, { target: current }).start()
        }
    }

    Component {
        id: fadeIn
        NumberAnimation {
            property: "opacity"
            to: 1
            duration: fade.duration
            easing.type: Easing.OutQuad
            onFinished: destroy()
        }
    }
    Component {
        id: fadeOut
        NumberAnimation {
            property: "opacity"
            to: 0
            duration: fade.duration
            easing.type: Easing.InQuad
            onFinished: {
                if (target)
                    target.destroy()
                destroy()
            }
        }
    }
}
