import QtQuick
import Vesko.Design

// The square update mark of the sidebar card and the strip button: an upward arrow on a rounded
// tile with a faint shadow; `emphasized` greys the tile and darkens its border.
ShadowStack {
    id: root

    property real size: 30
    property bool emphasized: false

    width: root.size
    height: root.size
    cornerRadius: 0.28 * root.size
    layers: [{ color: Theme.shadowTint(0x000000, 0.04), radius: 1, x: 0, y: 1 }]
    Accessible.ignored: true

    Rectangle {
        objectName: "glyphTile"
        width: root.size
        height: root.size
        radius: 0.28 * root.size
        color: root.emphasized ? Theme.neutral100 : Theme.surface
        border.width: 1
        border.color: root.emphasized ? Theme.neutral300 : Theme.border

        // The strip button emphasizes the glyph under the pointer, on the kit's hover ease.
        Behavior on color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
        Behavior on border.color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }

        VeskoIcon {
            anchors.centerIn: parent
            name: "arrowUp"
            size: 0.45 * root.size
            lineWidth: 2.1
            roundCaps: true
            color: Theme.ink
        }
    }
}
