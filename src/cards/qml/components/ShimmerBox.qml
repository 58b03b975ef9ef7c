import QtQuick

// An opaque rounded shape coloured by a Shimmer: a horizontal gradient that follows the sweep.
// `originX` is the shape's left edge in the shimmer's coordinates (shapes sit at fixed places).
Rectangle {
    id: box

    required property Shimmer shimmer
    property real originX: 0

    // The band's edges and centre, in this shape's 0..1 range, clamped: between them the colour
    // is linear, so these five stops draw the band exactly.
    readonly property real bandStart: clamp((shimmer.center - shimmer.band - originX) / width)
    readonly property real bandCenter: clamp((shimmer.center - originX) / width)
    readonly property real bandEnd: clamp((shimmer.center + shimmer.band - originX) / width)

    function clamp(v) { return isFinite(v) ? Math.min(1, Math.max(0, v)) : 0 }
    function colorAtFraction(f) { return shimmer.colorAt(originX + f * width) }

    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: box.colorAtFraction(0) }
        GradientStop { position: box.bandStart; color: box.colorAtFraction(box.bandStart) }
        GradientStop { position: box.bandCenter; color: box.colorAtFraction(box.bandCenter) }
        GradientStop { position: box.bandEnd; color: box.colorAtFraction(box.bandEnd) }
        GradientStop { position: 1; color: box.colorAtFraction(1) }
    }
}
