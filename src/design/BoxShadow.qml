import QtQuick
import Vesko.Design

// One drop shadow of a rounded rectangle, drawn by the kit's precompiled shadow shader from the
// blur's closed form: `caster` is where the rectangle lies in the parent's coordinates, offset
// included; the shadow spreads `reach` points around it with a Gaussian of `deviation`, in `tint`,
// as dense as the casting surface is opaque (`surfaceAlpha`). Where an opaque surface drawn above
// hides the shadow, `covered` (in the parent's coordinates too) says so, and nothing is drawn there.
//
// A shadow given by its blur radius sets `blur` alone: a layer's blur radius r is a Gaussian of
// deviation r, as a layer shadow's radius is drawn (a CSS blur of the same number is half as soft),
// cut off at 2r, past which under 3 % of it would be left.
Item {
    id: root

    property rect caster
    property real surfaceAlpha: 1
    property color tint: "transparent"
    property real corner: 0
    property real blur: 0.5
    property real deviation: Math.max(0.1, root.blur)
    property real reach: Math.max(0.5, Math.ceil(2 * root.blur))
    property rect covered
    readonly property size area: Qt.size(root.width, root.height)
    readonly property rect shape: Qt.rect(root.reach, root.reach, root.caster.width, root.caster.height)

    x: root.caster.x - root.reach
    y: root.caster.y - root.reach
    width: root.caster.width + 2 * root.reach
    height: root.caster.height + 2 * root.reach
    visible: root.tint.a > 0 && root.surfaceAlpha > 0 && root.caster.width > 0 && root.caster.height > 0
    Accessible.ignored: true

    ShaderEffect {
        id: blur

        // Read by the shader, by name.
        readonly property color tint: root.tint
        readonly property real surfaceAlpha: root.surfaceAlpha
        readonly property size area: root.area
        readonly property rect shape: root.shape
        readonly property real corner: root.corner
        readonly property real deviation: root.deviation
        readonly property real reach: root.reach

        anchors.fill: parent
        fragmentShader: "qrc:/vesko/design/shaders/box_shadow.frag.qsb"
    }

    // The closed form costs a thousand operations a pixel, too much to repeat over a card's area
    // on every frame the window draws for something else (a blinking cursor, a shimmer) where no
    // GPU does the work. Drawn once into a texture, it is redrawn only when it changes.
    ShaderEffectSource {
        id: drawn

        sourceItem: root.visible ? blur : null
        hideSource: true
        textureMirroring: ShaderEffectSource.NoMirroring
        // Only the ring below shows the texture.
        visible: false
    }

    // Blending even a cached texture over the whole area costs as much again each frame: only
    // what the surface leaves uncovered is drawn.
    ShadowRing {
        objectName: "shadowRing"
        anchors.fill: parent
        source: drawn
        hole: Qt.rect(root.covered.x - root.x, root.covered.y - root.y, root.covered.width,
                      root.covered.height)
    }
}
