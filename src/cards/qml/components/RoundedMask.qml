import QtQuick

// Rounds the corners of whatever lies under it by painting them in the colour behind: square
// content such as a picture looks rounded without a shader (Qt 6.4 has no rounded clip). Fill the
// item to round with it and give it the colour of the surface around that item.
Item {
    id: mask

    property real radius: 8
    property color backdrop: "transparent"

    clip: true

    Rectangle {
        // A ring whose inner edge is the rounded outline of the masked item; only its corners
        // fall inside the clip.
        anchors.fill: parent
        anchors.margins: -border.width
        radius: mask.radius + border.width
        color: "transparent"
        border.width: Math.max(mask.radius, 1)
        border.color: mask.backdrop
        antialiasing: true
    }
}
