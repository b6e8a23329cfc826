import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Vesko.Design
import Vesko.Act

// The Act mascot: a round, animated character in a thin ring, on a soft shadow and a warm glow.
// It plays the clip of `mascotState` while it can be seen and motion is allowed, and cross-fades
// between clips as the state changes. Decoration only: screen readers read the status pill.
Item {
    id: root

    // "idle", "thinking" or "working".
    property string mascotState: "idle"
    // The diameter of the character.
    property real size: 44
    property bool reduceMotion: Theme.reduceMotion
    readonly property alias player: player

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    // The glow: a warm disc that fades out to its edge, softened by a blur of 6 pt. It never
    // changes while the mascot lives, so it is blurred once and kept.
    Effects.FastBlur {
        objectName: "glow"
        x: -0.18 * root.size - 8
        y: -0.18 * root.size - 8
        width: 1.36 * root.size + 16
        height: 1.36 * root.size + 16
        source: glowDisc
        radius: 9
        cached: true
    }
    Item {
        id: glowDisc
        x: -0.18 * root.size - 8
        y: -0.18 * root.size - 8
        width: 1.36 * root.size + 16
        height: 1.36 * root.size + 16
        visible: false

        Shape {
            x: 8
            y: 8
            width: 1.36 * root.size
            height: 1.36 * root.size

            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 0.68 * root.size
                    centerY: 0.68 * root.size
                    centerRadius: 0.68 * root.size
                    focalX: 0.68 * root.size
                    focalY: 0.68 * root.size
                    GradientStop { position: 0; color: Qt.alpha(Theme.token("mascotGlow"), 0.45) }
                    GradientStop { position: 1; color: Qt.alpha(Theme.token("mascotGlow"), 0) }
                }
                startX: 1.36 * root.size
                startY: 0.68 * root.size
                PathAngleArc {
                    centerX: 0.68 * root.size
                    centerY: 0.68 * root.size
                    radiusX: 0.68 * root.size
                    radiusY: 0.68 * root.size
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }
    }

    // The soft disc the mascot rests on, with its shadow below.
    ShadowStack {
        x: -3.5
        y: -3.5
        width: root.size + 7
        height: root.size + 7
        layers: [{ color: Qt.alpha(Theme.token("mascotShadow"), 0.28), radius: 15, x: 0, y: 10 }]

        Rectangle {
            width: root.size + 7
            height: root.size + 7
            radius: width / 2
            color: Theme.borderTint(0x000000, 0.07)
        }
    }

    // The ring.
    Rectangle {
        x: -2.5
        y: -2.5
        width: root.size + 5
        height: root.size + 5
        radius: width / 2
        color: Theme.surface
    }

    MascotPlayer {
        id: player
        objectName: "mascotPlayer"
        width: root.size
        height: root.size
        mascotState: root.mascotState
        reduceMotion: root.reduceMotion

        // The clips, clipped to a circle by the kit's rounded-image shader over their layer.
        Item {
            id: clips
            anchors.fill: parent
            layer.enabled: true
            layer.smooth: true
            layer.effect: ShaderEffect {
                property size area: Qt.size(width, height)
                property real corner: width / 2
                fragmentShader: "qrc:/vesko/design/shaders/rounded_image.frag.qsb"
            }

            Rectangle {
                anchors.fill: parent
                color: Theme.token("mascotGround")
            }

            Repeater {
                model: player.clips

                MascotClipView {
                    required property var modelData
                    mascotClip: modelData
                    width: clips.width
                    height: clips.height
                }
            }
        }
    }
}
