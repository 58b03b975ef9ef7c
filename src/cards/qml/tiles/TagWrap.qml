import QtQuick

// Compact tag chips in rows that wrap, 4 pixels apart. Its height is known as soon as its width
// is (no positioner pass), so that a tile reports its natural height at once.
Item {
    id: wrap

    property var tags: []
    // Bumped as chips are made: the placement reads them through the repeater.
    property int revision: 0

    readonly property var placement: {
        revision
        const spots = []
        let x = 0
        let y = 0
        let rowHeight = 0
        for (let i = 0; i < repeater.count; ++i) {
            const chip = repeater.itemAt(i)
            if (!chip)
                continue
            const w = chip.implicitWidth
            if (x > 0 && x + w > width) {
                x = 0
                y += rowHeight + 4
                rowHeight = 0
            }
            spots.push(Qt.point(x, y))
            x += w + 4
            rowHeight = Math.max(rowHeight, chip.implicitHeight)
        }
        return { spots: spots, height: spots.length > 0 ? y + rowHeight : 0 }
    }

    objectName: "tagWrap"
    height: placement.height

    Repeater {
        id: repeater
        model: wrap.tags
        onItemAdded: wrap.revision++
        onItemRemoved: wrap.revision++

        TagChip {
            required property string modelData
            required property int index

            tag: modelData
            compact: true
            maximumWidth: wrap.width
            x: index < wrap.placement.spots.length ? wrap.placement.spots[index].x : 0
            y: index < wrap.placement.spots.length ? wrap.placement.spots[index].y : 0
        }
    }
}
