import QtQuick
import Vesko.Design

// Gives its content up to three stacked drop shadows. `layers` is a list of
// { color, radius, x, y } (colour usually a Theme.shadowTint, radius a blur radius in points,
// y positive downward); entries after the third are ignored, and an empty list draws none.
// The shadow falls from the stack's bounds rounded by `cornerRadius`, by default the radius of
// the content's first item (the surface, in every use); its colour is the surface's, mixed towards
// the layer's colour by that colour's alpha. Each layer is one shader drawing the blurred rounded
// rectangle from its closed form: nothing of the content is rendered offscreen and no shader is
// compiled at run time.
Item {
    id: root

    property var layers: []
    property real cornerRadius: priv.surface && priv.surface.radius !== undefined
                                ? priv.surface.radius : 0
    default property alias content: body.data

    readonly property int layerCount: Math.min(3, root.layers ? root.layers.length : 0)

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    QtObject {
        id: priv

        readonly property Item surface: body.children.length > 0 ? body.children[0] : null
        readonly property color surfaceColor: priv.surface && priv.surface.color !== undefined
                                              ? priv.surface.color : "white"
    }

    Repeater {
        model: root.layerCount

        ShaderEffect {
            id: shadow

            required property int index
            readonly property var spec: root.layers[index]
            readonly property real blur: Math.max(0, shadow.spec.radius)

            // Read by the shader, by name.
            property color tint: shadow.spec.color
            property color surface: priv.surfaceColor
            property size area: Qt.size(shadow.width, shadow.height)
            property rect shape: Qt.rect(shadow.reach, shadow.reach, root.width, root.height)
            property real corner: root.cornerRadius
            // A blur radius r spreads by r points, with a deviation of r / 2.
            property real deviation: Math.max(0.1, shadow.blur / 2)
            property real reach: Math.max(0.5, Math.ceil(shadow.blur))

            x: shadow.spec.x - shadow.reach
            y: shadow.spec.y - shadow.reach
            width: root.width + 2 * shadow.reach
            height: root.height + 2 * shadow.reach
            visible: shadow.tint.a > 0 && root.width > 0 && root.height > 0
            fragmentShader: "qrc:/vesko/design/shaders/box_shadow.frag.qsb"
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
