import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.Design

// Gives its content up to three stacked drop shadows. `layers` is a list of
// { color, radius, x, y } (colour usually a Theme.shadowTint, radius a blur radius in points,
// y positive downward); entries after the third are ignored, and an empty list draws none.
Item {
    id: root

    property var layers: []
    default property alias content: body.data

    readonly property int layerCount: Math.min(3, root.layers ? root.layers.length : 0)

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    Repeater {
        model: root.layerCount

        Item {
            id: shadow

            required property int index
            readonly property var spec: root.layers[index]

            x: shadow.spec.x
            y: shadow.spec.y
            width: root.width
            height: root.height
            visible: Qt.color(shadow.spec.color).a > 0

            ColorOverlay {
                id: tinted
                anchors.fill: parent
                source: body
                color: shadow.spec.color
                visible: false
            }

            GaussianBlur {
                anchors.fill: parent
                source: tinted
                radius: Math.ceil(shadow.spec.radius)
                samples: 1 + 2 * Math.ceil(shadow.spec.radius)
                deviation: Math.max(0.1, shadow.spec.radius / 2)
                transparentBorder: true
                visible: shadow.spec.radius > 0
            }

            Item {
                anchors.fill: parent
                visible: shadow.spec.radius <= 0
                ShaderEffectSource {
                    anchors.fill: parent
                    sourceItem: tinted
                }
            }
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
