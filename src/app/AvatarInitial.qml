import QtQuick
import QtQuick.Shapes
import Vesko.Design

// A coloured disc with one letter: the avatar of a user without a usable picture.
Item {
    id: root

    enum Style {
        Blue,
        Rose,
        Ink,
        Warm
    }

    property string text
    property real size: 28
    property real fontSize: 12
    property int style: AvatarInitial.Blue

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    QtObject {
        id: priv

        // The gradients run from the square's top-leading corner to its bottom-trailing one; the
        // disc spans only the middle of that diagonal, from (1 - 1/√2) / 2 to (1 + 1/√2) / 2.
        readonly property real head: (1 - Math.SQRT1_2) / 2
        readonly property real tail: (1 + Math.SQRT1_2) / 2

        // The colour `fraction` of the way from `from` to `to`.
        function between(from, to, fraction) {
            return Qt.tint(from, Qt.alpha(to, fraction));
        }
    }

    // The disc and its shadow, a little wider for the rose disc.
    ShadowStack {
        width: root.size
        height: root.size
        layers: [{ color: Theme.shadowTint(0x000000, 0.1), radius: root.style === AvatarInitial.Rose ? 2 : 1,
                   x: 0, y: 1 }]

        Rectangle {
            id: disc
            width: root.size
            height: root.size
            radius: root.size / 2
            color: root.style === AvatarInitial.Ink ? Theme.ink : Theme.fillSelected
        }
    }

    // Turned an eighth of a turn, a top-to-bottom gradient runs along the disc's diagonal.
    Rectangle {
        objectName: "blueDisc"
        visible: root.style === AvatarInitial.Blue
        width: root.size
        height: root.size
        radius: root.size / 2
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0; color: priv.between(Theme.blueStatic, Theme.avatarBlueDeep, priv.head) }
            GradientStop { position: 1; color: priv.between(Theme.blueStatic, Theme.avatarBlueDeep, priv.tail) }
        }
    }
    Rectangle {
        objectName: "roseDisc"
        visible: root.style === AvatarInitial.Rose
        width: root.size
        height: root.size
        radius: root.size / 2
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0; color: priv.between(Theme.avatarRose, Theme.avatarRoseDeep, priv.head) }
            GradientStop { position: 1; color: priv.between(Theme.avatarRose, Theme.avatarRoseDeep, priv.tail) }
        }
    }

    // The highlight ring of the blue disc: a 1-point ring inside its edge, white at the top fading
    // to nothing at the middle.
    Shape {
        objectName: "highlightRing"
        visible: root.style === AvatarInitial.Blue
        width: root.size
        height: root.size
        layer.enabled: visible
        layer.samples: 4

        ShapePath {
            strokeWidth: -1
            fillRule: ShapePath.OddEvenFill
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: 0
                y2: root.size / 2
                GradientStop { position: 0; color: Theme.avatarHighlight }
                GradientStop { position: 1; color: Qt.alpha(Theme.avatarHighlight, 0) }
            }

            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2
                radiusY: root.size / 2
                startAngle: 0
                sweepAngle: 360
            }
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2 - 1
                radiusY: root.size / 2 - 1
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    VeskoText {
        objectName: "initialLetter"
        anchors.centerIn: parent
        text: root.text
        color: root.style === AvatarInitial.Ink ? Theme.onInk
             : root.style === AvatarInitial.Warm ? Theme.neutral600 : Theme.white
        font: root.style === AvatarInitial.Rose ? Theme.systemFont(root.fontSize, Theme.fontWeight(700))
                                               : Theme.variableFont("Inter-Regular", root.fontSize, 600,
                                                                    Math.min(32, Math.max(14, root.fontSize)))
        Accessible.ignored: true
    }
}
