import QtQuick

// A shimmer sweep: a highlight band crossing the item from left to right once per `duration`,
// repeating. ShimmerBox children take their colour from it, so shapes anywhere inside share one
// sweep.
Item {
    id: shimmer

    property color baseColor: "#e0e0e0"
    property color highlightColor: "#f5f5f5"
    property int duration: 1500
    // Half the width of the highlight band.
    property real band: Math.max(80, width * 0.25)
    // 0 to 1 across one sweep.
    property real phase: 0

    // The band's centre, in this item's coordinates: from just left of it to just right of it.
    readonly property real center: -band + phase * (width + 2 * band)

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: shimmer.duration
        loops: Animation.Infinite
        running: shimmer.visible
    }

    // The colour at `x` (this item's coordinates).
    function colorAt(x) {
        const t = Math.max(0, 1 - Math.abs(x - center) / band)
        return Qt.rgba(baseColor.r + (highlightColor.r - baseColor.r) * t,
                       baseColor.g + (highlightColor.g - baseColor.g) * t,
                       baseColor.b + (highlightColor.b - baseColor.b) * t, 1)
    }
}
