import QtQuick
import Vesko.Design

// One drop shadow of a rounded rectangle, drawn by the kit's precompiled shadow shader from the
// blur's closed form: `caster` is where the rectangle lies in the parent's coordinates, offset
// included; the shadow spreads `reach` points around it with a Gaussian of `deviation`, in `tint`,
// as dense as the casting surface is opaque (`surfaceAlpha`).
ShaderEffect {
    id: root

    property rect caster
    property real surfaceAlpha: 1
    // Read by the shader, by name, with the three below.
    property color tint: "transparent"
    property real corner: 0
    property real deviation: 1
    property real reach: 1
    readonly property size area: Qt.size(root.width, root.height)
    readonly property rect shape: Qt.rect(root.reach, root.reach, root.caster.width, root.caster.height)

    x: root.caster.x - root.reach
    y: root.caster.y - root.reach
    width: root.caster.width + 2 * root.reach
    height: root.caster.height + 2 * root.reach
    visible: root.tint.a > 0 && root.surfaceAlpha > 0 && root.caster.width > 0 && root.caster.height > 0
    fragmentShader: "qrc:/vesko/design/shaders/box_shadow.frag.qsb"
    // The closed form costs a thousand operations a pixel, too much to repeat over a card's area
    // on every frame the window draws for something else (a blinking cursor, a shimmer) where no
    // GPU does the work. Drawn once into a texture, it is redrawn only when it changes.
    layer.enabled: root.visible
    Accessible.ignored: true
}
