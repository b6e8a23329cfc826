import QtQuick
import Vesko.Design

// One template in the results: its industry (while the gallery shows industries), its name with
// the in-use tag, and up to three lines of its description. The selected card carries the accent
// stroke and glow; a hovered one lifts by a point.
HoverButton {
    id: root

    required property string templateName
    required property string description
    // Empty: no industry caption.
    property string industryLabel
    required property bool isSelected
    required property bool isInUse

    readonly property real lift: root.lit && !root.isSelected ? -1 : 0

    radius: 12
    implicitHeight: column.implicitHeight + 28
    Accessible.name: root.templateName
    Accessible.description: root.isInUse ? "In use. " + root.description : root.description
    Accessible.selected: root.isSelected

    transform: Translate { y: root.lift }

    ShadowStack {
        width: root.width
        height: root.height
        layers: [root.isSelected
                 ? { color: Qt.alpha(Theme.accent, 0.14), radius: 7, x: 0, y: 4 }
                 : { color: Theme.shadowTint(0x111316, root.lit ? 0.06 : 0), radius: 5, x: 0, y: 3 }]

        Rectangle {
            width: root.width
            height: root.height
            radius: 12
            color: Theme.surface
        }
    }

    Column {
        id: column
        x: 15
        y: 14
        width: root.width - 30
        spacing: 4

        GalleryText {
            objectName: "cardIndustry"
            visible: root.industryLabel !== ""
            width: parent.width
            bottomPadding: 1
            text: root.industryLabel.toUpperCase()
            size: 10
            weight: 600
            tracking: 1.0
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.inkStoneFainter
            Accessible.ignored: true
        }

        // The name wraps beside the tag, which stays on the name's first line.
        Item {
            width: parent.width
            height: name.implicitHeight

            GalleryText {
                id: name
                objectName: "cardName"
                width: parent.width - (tag.visible ? tag.width + 6 : 0)
                text: root.templateName
                size: 13.5
                weight: 620
                tracking: -0.23
                lineSpacing: 1.62
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            GalleryInUseTag {
                id: tag
                objectName: "cardInUse"
                visible: root.isInUse
                x: name.x + Math.min(name.contentWidth, name.width) + 6
                y: name.topPadding + Math.max(0, (name.lineHeight - name.topPadding - name.bottomPadding - height) / 2)
            }
        }

        GalleryText {
            objectName: "cardDescription"
            width: parent.width
            text: root.description
            size: 12.5
            tracking: -0.0375
            lineSpacing: 3.75
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.token("galleryCardDescription")
            Accessible.ignored: true
        }
    }

    // The stroke over the card.
    Rectangle {
        objectName: "cardStroke"
        readonly property real inset: root.isSelected ? 0 : 0.5
        x: inset
        y: inset
        width: root.width - 2 * inset
        height: root.height - 2 * inset
        radius: 12 - inset
        color: "transparent"
        border.width: root.isSelected ? 2 : 1
        border.color: root.isSelected ? Theme.accent : root.lit ? Theme.neutral300 : Theme.border

        Behavior on border.color {
            ColorAnimation { duration: Theme.motion(140); easing.type: Easing.OutQuad }
        }
    }
}
