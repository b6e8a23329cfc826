import QtQuick
import Vesko.Act
import Vesko.Design
import Vesko.Store

// A sent photo at its proportions, its longer side at most maxSide; a click opens it.
HoverButton {
    id: root

    required property var attachment
    required property WorkspaceStore store
    property real maxSide: 260

    readonly property size shownSize: image.status === "loaded"
        ? ActScreen.attachmentImageSize(image.imageSize.width, image.imageSize.height, root.maxSide)
        : ActScreen.attachmentImageSize(root.attachment.width, root.attachment.height, root.maxSide)

    radius: 18
    Accessible.name: root.attachment.name !== "" ? qsTr("Photo ") + root.attachment.name : qsTr("Photo")
    tooltipTitle: root.attachment.name !== "" ? root.attachment.name : qsTr("Open photo")
    Accessible.description: root.tooltipTitle

    Rectangle {
        width: root.shownSize.width
        height: root.shownSize.height
        radius: 18
        color: Theme.token("actQuietFill")
        clip: true

        ActAttachmentImage {
            id: image
            objectName: "photo"
            anchors.fill: parent
            attachmentId: root.attachment.id
            store: root.store
            radius: 18
            maxSide: root.maxSide
        }

        RingSpinner {
            anchors.centerIn: parent
            visible: image.status === "loading"
            spinning: visible
            size: 18
        }

        VeskoIcon {
            anchors.centerIn: parent
            visible: image.status === "failed"
            name: "photo"
            size: 20
            lineWidth: 1.8
            roundCaps: true
            color: Theme.token("actSecondary")
        }

        Rectangle {
            anchors.fill: parent
            radius: 18
            // Darker while hovered, in both appearances.
            color: root.lit ? Qt.alpha(Theme.token("actPhotoShade"), 0.04) : "transparent"
            Behavior on color { ActEase {} }
            border.width: 1
            border.color: Theme.token("actHairline")
        }
    }
}
