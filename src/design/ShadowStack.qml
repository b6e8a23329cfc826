import QtQuick
import Vesko.Design

// Gives its content up to three stacked drop shadows. `layers` is a list of
// { color, radius, x, y } (colour usually a Theme.shadowTint, radius a blur radius in points as
// BoxShadow reads it, y positive downward); entries after the third are ignored, and an empty list
// draws none. The shadow falls from the stack's bounds rounded by `cornerRadius`, by default the
// radius of the content's first item (the surface, in every use), in the layer's colour, as dense
// as the surface is opaque. Each layer is one shader drawing the blurred rounded rectangle from its
// closed form: nothing of the content is rendered offscreen and no shader is compiled at run time.
// So every layer is cast by the surface alone: a later layer does not also cast the earlier ones,
// which would add a faint shadow of a shadow (as dense as the product of the two layers' alphas),
// at the cost of an offscreen copy of the whole stack. Under a plain opaque rectangle for a surface, the shadow
// is drawn only around it, where it shows.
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
        readonly property real surfaceAlpha: priv.surface && priv.surface.color !== undefined
                                             ? priv.surface.color.a : 1
        // What the surface hides for sure: a Rectangle of an opaque colour, untransformed, inside
        // its border and a pixel in from its anti-aliased edge, and clear of its rounded corners.
        // Between the corners it is whole from edge to edge, so of the two bands the corners leave
        // (across, between the top and bottom corners; down, between the left and right ones) the
        // larger is left out: a wide card is then drawn over only along its ends, where a band
        // inset by the radius all round would leave a rim as wide as the radius on every side to
        // blend on each frame. Anything else may let the shadow through, which is then drawn whole.
        readonly property rect covered: {
            const surface = priv.surface;
            const plain = surface && surface.visible && surface.opacity >= 1 && body.opacity >= 1
                && surface.radius !== undefined && surface.border !== undefined
                && surface.color.a >= 1 && surface.scale === 1 && surface.rotation === 0;
            if (!plain)
                return Qt.rect(0, 0, 0, 0);
            const edge = surface.border.width + 1;
            const corner = Math.max(surface.radius, surface.border.width) + 1;
            const across = Qt.rect(surface.x + edge, surface.y + corner, surface.width - 2 * edge,
                                   surface.height - 2 * corner);
            const down = Qt.rect(surface.x + corner, surface.y + edge, surface.width - 2 * corner,
                                 surface.height - 2 * edge);
            const area = band => band.width > 0 && band.height > 0 ? band.width * band.height : 0;
            if (area(across) === 0 && area(down) === 0)
                return Qt.rect(0, 0, 0, 0);
            return area(across) >= area(down) ? across : down;
        }
    }

    Repeater {
        model: root.layerCount

        BoxShadow {
            id: shadow

            required property int index
            readonly property var spec: root.layers[index]

            caster: Qt.rect(shadow.spec.x, shadow.spec.y, root.width, root.height)
            surfaceAlpha: priv.surfaceAlpha
            tint: shadow.spec.color
            corner: root.cornerRadius
            covered: priv.covered
            blur: Math.max(0, shadow.spec.radius)
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
