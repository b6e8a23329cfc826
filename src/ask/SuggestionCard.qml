import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design

// One suggested question of the welcome view, shown in full; a click asks it.
HoverButton {
    id: root

    required property bool compact

    implicitWidth: label.implicitWidth + 32
    // Qt leaves the extra room under the last line too; the card's padding does not count it.
    implicitHeight: Math.max(root.compact ? 0 : 72, label.implicitHeight - label.lineSpacing + (root.compact ? 28 : 32))
    radius: 12
    Accessible.name: root.text

    BoxShadow {
        caster: Qt.rect(0, root.lit ? 2 : 1, root.width, root.height)
        corner: 12
        tint: Theme.shadowTint(0x000000, root.lit ? 0.04 : 0.02)
        blur: root.lit ? 4 : 1.5
    }
    Rectangle {
        width: root.width
        height: root.height
        radius: 12
        color: root.down ? Theme.neutral100 : root.lit ? Theme.neutral50 : Theme.surface
        border.width: 1
        border.color: root.lit ? Theme.neutral300 : Theme.border

        Text {
            id: label
            objectName: "suggestionText"
            x: 16
            y: root.compact ? 14 : 16
            width: root.width - 32
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            readonly property real lineSpacing: root.compact ? 2.6 : 3.375
            lineHeightMode: Text.FixedHeight
            lineHeight: metrics.height + label.lineSpacing
            font: {
                const face = Theme.variableFont("Inter-Regular", root.compact ? 13 : 13.5, 480, 14)
                face.letterSpacing = root.compact ? -0.13 : -0.135
                return face
            }
            color: root.lit ? Theme.ink : Theme.neutral800
            Accessible.ignored: true

            FontMetrics {
                id: metrics
                font: label.font
            }
        }
    }
}
