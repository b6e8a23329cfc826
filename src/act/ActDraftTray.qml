import QtQuick
import Vesko.Act

// The attachments of the message being written, side by side, scrolling sideways.
Flickable {
    id: root

    required property ActAttachmentTrayModel drafts

    signal remove(string draftId)
    signal retry(string draftId)

    implicitHeight: row.implicitHeight + 12
    contentWidth: row.implicitWidth + 16
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    // Cut only while the tiles overflow: a tile's hover help stands beside it and would be cut
    // off at the tray's edge.
    clip: root.contentWidth > root.width

    Row {
        id: row
        x: 8
        y: 8
        spacing: 10

        Repeater {
            model: root.drafts

            ActDraftTile {
                objectName: "draftTile"
                onRemove: draftId => root.remove(draftId)
                onRetry: draftId => root.retry(draftId)
            }
        }
    }
}
