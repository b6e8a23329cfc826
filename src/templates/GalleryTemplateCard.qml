import QtQuick
import Vesko.Design

// One template in the results: its industry (while the gallery shows industries), its name with
// the in-use tag, and up to three lines of its description. The selected card carries the accent
// stroke and glow; a hovered one lifts by a point on a soft shadow. A selection eases in over
// 0.14 s and hover on the kit's quick ease, so that the selected look wins as it comes.
HoverButton {
    id: root

    required property string templateName
    required property string description
    // Empty: no industry caption.
    property string industryLabel
    required property bool isSelected
    required property bool isInUse

    // How far the card stands in its selected look and under the pointer, from 0 to 1.
    readonly property real selectedness: priv.selectedness
    readonly property real hovering: priv.hovering
    readonly property real lift: -root.hovering * (1 - root.selectedness)

    radius: 12
    implicitHeight: column.implicitHeight + 28
    Accessible.name: root.templateName
    Accessible.description: root.isInUse ? "In use. " + root.description : root.description
    Accessible.selected: root.isSelected

    transform: Translate { y: root.lift }

    QtObject {
        id: priv

        property real selectedness: root.isSelected ? 1 : 0
        property real hovering: root.lit ? 1 : 0

        Behavior on selectedness {
            NumberAnimation {
                duration: Theme.motion(140)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.easeOutCurve
            }
        }
        Behavior on hovering {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    // The selected glow and the hover shadow, each as strong as its look is present; made only
    // while one shows, so that a grid of cards at rest carries none.
    Loader {
        objectName: "cardShadow"
        width: root.width
        height: root.height
        active: root.selectedness > 0 || root.hovering > 0
        sourceComponent: ShadowStack {
            layers: [
                { color: Qt.alpha(Theme.accent, 0.14 * root.selectedness), radius: 7, x: 0, y: 4 },
                { color: Theme.shadowTint(0x111316, 0.06 * root.hovering * (1 - root.selectedness)),
                  radius: 5, x: 0, y: 3 }
            ]

            Rectangle {
                width: root.width
                height: root.height
                radius: 12
                color: Theme.surface
            }
        }
    }

    Rectangle {
        objectName: "cardFace"
        width: root.width
        height: root.height
        radius: 12
        color: Theme.surface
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

    // The strokes over the card: the hairline, darker under the pointer, gives way to the 2 pt
    // accent stroke of the selected card.
    Rectangle {
        objectName: "cardStroke"
        x: 0.5
        y: 0.5
        width: root.width - 1
        height: root.height - 1
        radius: 11.5
        color: "transparent"
        border.width: 1
        border.color: Qt.tint(Theme.border, Qt.alpha(Theme.neutral300, root.hovering))
        opacity: 1 - root.selectedness
        visible: opacity > 0
    }
    Rectangle {
        objectName: "cardSelectedStroke"
        width: root.width
        height: root.height
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: Theme.accent
        opacity: root.selectedness
        visible: opacity > 0
    }
}
