import QtQuick
import Vesko.Design

// A glyph over a centred message, where the results would be: no match, or no catalogue.
Item {
    id: root

    required property string icon
    required property real lineWidth
    required property string text

    implicitHeight: column.implicitHeight + 112

    Column {
        id: column
        x: 24
        y: 56
        width: root.width - 48
        spacing: 10

        VeskoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 20
            lineWidth: root.lineWidth
            roundCaps: true
            color: Theme.neutral400
        }
        GalleryText {
            objectName: "emptyStateText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(320, parent.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            size: 13.5
            lineSpacing: 4.05
            color: Theme.neutral400
        }
    }
}
