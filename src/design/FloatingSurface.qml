import QtQuick
import Vesko.Design

// The card of a floating menu or popover: the content inset by `padding`, on a rounded surface
// with a hairline border inside its edge, raised by the given shadow layers.
Item {
    id: root

    property color borderColor: Theme.borderTint(0x000000, 0.08)
    property var shadowLayers: [
        { color: Theme.shadowTint(0x000000, 0.12), radius: 16, x: 0, y: 8 },
        { color: Theme.shadowTint(0x000000, 0.06), radius: 2, x: 0, y: 1 }
    ]
    property real radius: 10
    property real padding: 6
    default property alias content: inner.data

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    ShadowStack {
        anchors.fill: parent
        layers: root.shadowLayers

        Rectangle {
            width: root.width
            height: root.height
            radius: root.radius
            color: Theme.surfaceRaised
        }
    }

    Item {
        id: inner
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        height: root.height - 2 * root.padding
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: root.borderColor
    }
}
