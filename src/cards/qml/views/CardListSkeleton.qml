import QtQuick
import Tavrin.Theme

// The placeholder of a loading card list: `rows` rows of a picture and two lines, shimmering.
Shimmer {
    id: skeleton

    property int rows: 8

    objectName: "cardListSkeleton"
    baseColor: Theme.surfaceContainerHighest
    highlightColor: Theme.surface
    clip: true

    Column {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Repeater {
            model: skeleton.rows

            Item {
                width: parent.width
                height: 56

                ShimmerBox {
                    shimmer: skeleton
                    originX: 16
                    width: 56
                    height: 56
                    radius: 8
                }
                ShimmerBox {
                    shimmer: skeleton
                    originX: 16 + 56 + 12
                    x: 56 + 12
                    y: (56 - 32) / 2
                    width: parent.width - x
                    height: 14
                    radius: 4
                }
                ShimmerBox {
                    shimmer: skeleton
                    originX: 16 + 56 + 12
                    x: 56 + 12
                    y: (56 - 32) / 2 + 14 + 8
                    width: 120
                    height: 10
                    radius: 4
                }
            }
        }
    }
}
