import QtQuick
import Vesko.Act
import Vesko.Design
import Vesko.Store

// The photos and files of one message, on the message's side, with the reaction of part 0.
Item {
    id: root

    required property var attachments
    required property WorkspaceStore store
    property bool alignTrailing: false
    property real maxWidth: 560
    property string reaction: ""
    property bool reduceMotion: Theme.reduceMotion

    signal open(string attachmentId)

    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.right: root.alignTrailing ? parent.right : undefined
        spacing: 4

        Repeater {
            model: root.attachments

            Loader {
                id: slot
                required property var modelData
                anchors.right: root.alignTrailing ? parent.right : undefined
                sourceComponent: slot.modelData.kind === "image" ? photoComponent : fileComponent

                Component {
                    id: photoComponent
                    ActAttachmentPhoto {
                        attachment: slot.modelData
                        store: root.store
                        maxSide: Math.min(root.maxWidth, 260)
                        onClicked: root.open(slot.modelData.id)
                    }
                }

                Component {
                    id: fileComponent
                    ActFileCard {
                        attachment: slot.modelData
                        cardWidth: Math.min(root.maxWidth, 280)
                        onClicked: root.open(slot.modelData.id)
                    }
                }
            }
        }
    }

    ActReactionBadge {
        objectName: "reactionBadge"
        emoji: root.reaction
        reduceMotion: root.reduceMotion
        x: root.alignTrailing ? column.x - 12 : column.x + column.width - width + 12
        y: -14
    }
}
