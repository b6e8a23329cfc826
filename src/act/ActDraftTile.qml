import QtQuick
import Vesko.Act
import Vesko.Design

// One attachment of the message being written: a photo square or a file card, with its state;
// a failed one retries on a click, and every one can be removed.
HoverButton {
    id: root

    required property string draftId
    required property string kind
    required property string name
    required property real size
    required property string state
    required property string failure
    // The prepared photo's preview (a QImage), nothing before.
    required property var thumbnail

    readonly property bool busy: root.state === "preparing" || root.state === "uploading"
    readonly property bool failed: root.state === "failed"
    readonly property bool photo: root.kind === "image"

    signal remove(string draftId)
    signal retry(string draftId)

    radius: 14
    // A photo tile has no line of text: why it failed, and the way out, show here.
    tooltipTitle: root.failed ? root.failure + qsTr(". Click to try again.") : root.name
    // Over the remove button, only its own help shows.
    tooltipEnabled: !removeButton.hovered
    Accessible.name: ActScreen.draftAccessibilityText(root.photo, root.name, root.state, root.failure)
    Accessible.description: root.tooltipTitle
    onClicked: if (root.failed) root.retry(root.draftId)

    Item {
        width: root.photo ? 60 : 200
        height: 60

        Rectangle {
            visible: root.photo
            anchors.fill: parent
            radius: 14
            clip: true
            color: Theme.token("actQuietFill")

            VeskoIcon {
                visible: !preview.hasImage
                anchors.centerIn: parent
                name: "photo"
                size: 18
                lineWidth: 1.8
                roundCaps: true
                color: Theme.token("actSecondary")
            }

            ActDraftThumbnail {
                id: preview
                objectName: "draftThumbnail"
                anchors.fill: parent
                radius: 14
                image: root.thumbnail
            }

            Rectangle {
                anchors.fill: parent
                radius: 14
                visible: root.busy || root.failed
                // A dark veil in both appearances, under a white sign.
                objectName: "tileVeil"
                color: Qt.alpha(Theme.token("actPhotoShade"), root.busy ? 0.22 : root.lit ? 0.4 : 0.32)
                Behavior on color { ActEase {} }
            }

            Rectangle {
                visible: root.busy
                anchors.centerIn: parent
                width: 26
                height: 26
                radius: 13
                color: Qt.alpha(Theme.surface, 0.92)

                RingSpinner {
                    anchors.centerIn: parent
                    size: 14
                    spinning: root.busy
                }
            }

            // Turning clockwise, as a try again does: the counter-clockwise arrow, mirrored.
            VeskoIcon {
                id: photoRetry
                visible: root.failed
                anchors.centerIn: parent
                name: "rotateCcw"
                size: 14
                lineWidth: 2.2
                roundCaps: true
                color: Theme.token("onDanger")
                transform: Scale { xScale: -1; origin.x: photoRetry.width / 2 }
            }

            // Hovered, a photo that is not busy darkens a touch.
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: root.lit && !root.busy ? Qt.alpha(Theme.token("actPhotoShade"), 0.03) : "transparent"
                Behavior on color { ActEase {} }
            }

            // The border lies over the picture.
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: "transparent"
                border.width: 1
                border.color: root.failed ? Qt.alpha(Theme.token("actDanger"), 0.7) : Theme.token("actHairline")
            }
        }

        Rectangle {
            visible: !root.photo
            anchors.fill: parent
            radius: 14
            color: root.lit ? Theme.token("actQuietFill") : Theme.token("actCardSurface")
            Behavior on color { ActEase {} }
            border.width: 1
            border.color: root.failed ? Qt.alpha(Theme.token("actDanger"), 0.7) : Theme.token("actHairline")

            Rectangle {
                id: badge
                x: 9
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 42
                radius: 9
                color: Qt.alpha(Theme.token("actAccent"), 0.1)

                VeskoText {
                    anchors.centerIn: parent
                    width: 34
                    horizontalAlignment: Text.AlignHCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 7
                    text: ActScreen.draftBadgeText(root.name)
                    font: Theme.variableFont("Inter-Regular", 10, 700, 14)
                    color: Theme.token("actAccent")
                }
            }

            Column {
                anchors.left: badge.right
                anchors.leftMargin: 9
                anchors.right: sign.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                VeskoText {
                    width: parent.width
                    text: root.name !== "" ? root.name : qsTr("File")
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font: Theme.variableFont("Inter-Regular", 13, 500, 14)
                    color: Theme.neutral900
                }

                VeskoText {
                    objectName: "status"
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: ActScreen.draftStatusText(root.state, root.failure, root.size)
                    font: Theme.variableFont("Inter-Regular", 11.5, root.failed ? 500 : 400, 14)
                    color: root.failed ? Theme.token("actDanger") : Theme.token("actSecondary")
                }
            }

            Item {
                id: sign
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14

                RingSpinner {
                    anchors.centerIn: parent
                    visible: root.busy
                    spinning: visible
                    size: 14
                }

                VeskoIcon {
                    id: fileRetry
                    anchors.centerIn: parent
                    visible: root.failed
                    name: "rotateCcw"
                    size: 12
                    lineWidth: 2.4
                    roundCaps: true
                    color: Theme.token("actDanger")
                    transform: Scale { xScale: -1; origin.x: fileRetry.width / 2 }
                }
            }
        }

        HoverButton {
            id: removeButton
            objectName: "removeDraft"
            x: parent.width - width + 6
            y: -6
            radius: 10
            tooltipTitle: qsTr("Remove")
            Accessible.name: qsTr("Remove ") + root.name
            onClicked: root.remove(root.draftId)

            Rectangle {
                width: 20
                height: 20
                radius: 10
                color: removeButton.lit ? Theme.token("actQuietHoverText") : Theme.neutral900
                Behavior on color { ActEase {} }
                border.width: 1.5
                border.color: Theme.surface

                VeskoIcon {
                    anchors.centerIn: parent
                    name: "luX"
                    size: 9
                    lineWidth: 2.8
                    roundCaps: true
                    color: Theme.token("actOnRemove")
                }
            }
        }
    }
}
