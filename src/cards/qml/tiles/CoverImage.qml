import QtQuick
import Tavrin.Theme
import Tavrin.Common

// A card's cover picture cropped to fill, decoded at `decodeWidth` pixels so that long lists
// keep small pictures in memory. Without a cover, and when the cover fails, the card's
// thumbnail; while it loads, an image icon on the highest surface (or the thumbnail). A cover
// that failed earlier in this run is not asked for again.
Item {
    id: cover

    required property var card
    property int decodeWidth: 600
    property int thumbnailSize: 36
    // While loading: true shows an image icon, false the thumbnail.
    property bool iconWhileLoading: true

    readonly property string source: card.coverImageUrl || ""
    readonly property bool knownFailed: source !== "" && FailedImages.hasFailed(source)
    readonly property int status: {
        if (source === "")
            return Image.Null
        if (knownFailed || (image.status === Image.Ready && image.implicitWidth <= 0))
            return Image.Error
        return image.status
    }

    clip: true

    Image {
        id: image
        objectName: "coverImage"
        anchors.fill: parent
        source: cover.knownFailed ? "" : cover.source
        sourceSize.width: cover.decodeWidth
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: cover.status === Image.Ready
        onStatusChanged: {
            if (status === Image.Error)
                FailedImages.remember(source)
        }
    }
    Rectangle {
        objectName: "coverLoading"
        anchors.fill: parent
        visible: cover.iconWhileLoading && cover.status === Image.Loading
        color: Theme.surfaceContainerHighest

        Icon {
            anchors.centerIn: parent
            name: "image"
            size: 32
            color: Theme.outline
        }
    }
    Loader {
        anchors.fill: parent
        active: cover.status === Image.Null || cover.status === Image.Error
                || (!cover.iconWhileLoading && cover.status === Image.Loading)
        sourceComponent: CardThumbnail {
            card: cover.card
            size: cover.thumbnailSize
        }
    }
}
