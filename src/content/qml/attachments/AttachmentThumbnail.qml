import QtQuick
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The 40 x 40 preview of a file (corners rounded by 10): a picture cropped to fill, the first page
// of a small PDF, else (and while loading or after a failure) the icon tile of its kind.
Item {
    id: root

    // A map of the attachment's row (path, thumbnail, icon).
    required property var attachment
    property int size: 40
    // The colour around the thumbnail: its corners are painted in it (there is no rounded clip).
    property color backdrop: Theme.surfaceContainerLow

    objectName: "attachmentThumbnail"
    implicitWidth: size
    implicitHeight: size

    readonly property bool showsPicture: picture.status === Image.Ready
    readonly property bool showsPage: source.ready && root.attachment.thumbnail === "pdf"

    Rectangle {
        id: tile
        objectName: "attachmentIconTile"
        anchors.fill: parent
        radius: 10
        color: Theme.surfaceVariant
        visible: !root.showsPicture && !root.showsPage
        Icon {
            anchors.centerIn: parent
            name: root.attachment.icon || "insert_drive_file"
            size: 22
            color: Theme.onSurfaceVariant
        }
    }

    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            anchors.fill: parent
            color: "white"
            visible: root.showsPage
        }
        AttachmentThumbnailSource {
            id: source
            objectName: "attachmentThumbnailSource"
            anchors.fill: parent
            path: root.attachment.path || ""
            thumbnail: root.attachment.thumbnail || "icon"
        }
        Image {
            id: picture
            objectName: "attachmentPicture"
            anchors.fill: parent
            visible: root.attachment.thumbnail === "image"
            source: root.attachment.thumbnail === "image" ? source.imageUrl : ""
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: 120
            asynchronous: true
            cache: true
        }
        Rectangle {
            // A ring whose inner edge is the rounded outline; only its corners fall inside the clip.
            anchors.fill: parent
            anchors.margins: -border.width
            visible: root.showsPicture || root.showsPage
            radius: 10 + border.width
            color: "transparent"
            border.width: 10
            border.color: root.backdrop
            antialiasing: true
        }
    }
}
