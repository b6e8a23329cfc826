import QtQuick
import Vesko.Design

// Text of the gallery: always plain, in the gallery's variable face at a size and weight, with
// its tracking; `lineSpacing` adds the space between lines, half of it above and below the text.
Text {
    id: root

    property real size: 13
    property real weight: 400
    property real tracking: 0
    property real lineSpacing: 0

    textFormat: Text.PlainText
    font: {
        const face = Theme.variableFont("PlusJakartaSans-Regular", root.size, root.weight)
        if (root.tracking !== 0)
            face.letterSpacing = root.tracking
        return face
    }
    color: Theme.ink
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(fontInfo.pixelSize * 1.26) + root.lineSpacing
    topPadding: root.lineSpacing / 2
    bottomPadding: root.lineSpacing / 2

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
