import QtQuick
import QtQuick.Controls.Material.impl

// A rounded surface with the Material shadow of `elevation`.
Rectangle {
    id: surface

    property int elevation: 0

    layer.enabled: elevation > 0
    layer.effect: ElevationEffect {
        elevation: surface.elevation
    }
}
