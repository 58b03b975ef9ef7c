import QtQuick
import QtQuick.Controls

// The pointer on a list row: a tap; a swipe towards the start that reveals the row's action pane;
// a hold of `dragDelay` that picks the card up to drag it elsewhere; and a long press, which needs
// a longer hold. A hold that never moves turns into the long press when it reaches
// `longPressDelay`, so that a long press stays possible on a row that can be dragged. Vertical
// movement before any of these belongs to the list, which scrolls.
MouseArea {
    id: gesture

    // What the row allows right now.
    property bool canSwipe: false
    property bool canDrag: false
    // The pane's width: the furthest the row moves.
    property real swipeExtent: width / 2
    // Where the row is now (0 closed, -swipeExtent open); the gesture writes it while swiping.
    property real swipeOffset: 0
    property int dragDelay: 300
    property int longPressDelay: 700

    readonly property bool swiping: phase === "swipe"
    readonly property bool dragArmed: phase === "drag"

    // Where the pointer is during a drag, in this area's coordinates.
    signal dragStarted(point position)
    signal dragMoved(point position)
    signal dragFinished(bool dropped)
    signal tapped()
    signal longPressed()
    signal swipeSettled(bool open)

    property string phase: "idle" // idle, press, swipe, drag, done
    property point pressPoint
    property real swipeStartOffset: 0
    property bool movedInDrag: false
    readonly property real threshold: 8

    function reset() {
        holdTimer.stop()
        longTimer.stop()
        preventStealing = false
        phase = "idle"
    }

    function settleSwipe() {
        const open = swipeOffset < -swipeExtent / 3
        swipeOffset = open ? -swipeExtent : 0
        swipeSettled(open)
    }

    onPressed: (mouse) => {
        phase = "press"
        pressPoint = Qt.point(mouse.x, mouse.y)
        swipeStartOffset = swipeOffset
        movedInDrag = false
        holdTimer.restart()
        longTimer.restart()
    }

    onPositionChanged: (mouse) => {
        const dx = mouse.x - pressPoint.x
        const dy = mouse.y - pressPoint.y
        if (phase === "drag") {
            if (!movedInDrag && Math.hypot(dx, dy) > threshold) {
                movedInDrag = true
                longTimer.stop()
            }
            dragMoved(Qt.point(mouse.x, mouse.y))
        } else if (phase === "swipe") {
            swipeOffset = Math.max(-swipeExtent, Math.min(0, swipeStartOffset + dx))
        } else if (phase === "press" && (Math.abs(dx) > threshold || Math.abs(dy) > threshold)) {
            holdTimer.stop()
            longTimer.stop()
            if (Math.abs(dx) > Math.abs(dy) && (canSwipe || swipeStartOffset < 0)) {
                phase = "swipe"
                preventStealing = true
            } else {
                phase = "done"
            }
        }
    }

    onReleased: {
        const was = phase
        reset()
        if (was === "drag") {
            dragFinished(movedInDrag)
        } else if (was === "swipe") {
            settleSwipe()
        } else if (was === "press") {
            tapped()
        }
    }

    onCanceled: {
        const was = phase
        reset()
        if (was === "drag")
            dragFinished(false)
        else if (was === "swipe")
            settleSwipe()
    }

    Timer {
        id: holdTimer
        interval: gesture.dragDelay
        onTriggered: {
            if (gesture.phase === "press" && gesture.canDrag) {
                gesture.phase = "drag"
                gesture.preventStealing = true
                gesture.dragStarted(gesture.pressPoint)
            }
        }
    }
    Timer {
        id: longTimer
        interval: gesture.longPressDelay
        onTriggered: {
            if (gesture.phase === "drag" && !gesture.movedInDrag) {
                gesture.dragFinished(false)
            } else if (gesture.phase !== "press") {
                return
            }
            gesture.phase = "done"
            gesture.preventStealing = false
            gesture.longPressed()
        }
    }
}
