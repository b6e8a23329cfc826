import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The assistant's mark on a soft shadow. It breathes (shrinks a little and back, every two
// seconds) while the assistant thinks, settling into and out of it with a small overshoot, and
// grows a touch under the pointer.
Item {
    id: root

    property bool isBreathing: false
    property bool reduceMotion: Theme.reduceMotion
    // The breath of the frame clock, and how much of it shows: 1 while breathing, easing to 0
    // (past it and back) when the breathing stops, so the mark settles instead of snapping still.
    property real breath: 0
    property real depth: root.isBreathing ? 1 : 0
    readonly property real shownBreath: root.breath * root.depth
    readonly property bool animating: frames.running

    width: 18
    height: 18
    Accessible.ignored: true

    Behavior on depth {
        NumberAnimation {
            duration: Theme.motion(450)
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.34, 1.35, 0.64, 1, 1, 1]
        }
    }

    HoverHandler {
        id: hover
    }

    Item {
        objectName: "emblemHover"
        anchors.fill: parent
        scale: hover.hovered ? 1.08 : 1

        Behavior on scale { NumberAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

        ShadowStack {
            objectName: "emblemMark"
            anchors.fill: parent
            cornerRadius: 4
            scale: 1 - 0.08 * root.shownBreath
            opacity: 1 - root.depth * 0.05 * (1 - root.breath)
            layers: [
                { color: Theme.shadowTint(0x000000, 0.10), radius: 1.5, x: 0, y: 1 },
                { color: Theme.shadowTint(0x000000, 0.06), radius: 1, x: 0, y: 1 }
            ]

            VeskoLogo {
                width: 18
                height: 18
                size: 18
                cornerRadius: 4
                variant: VeskoLogo.Dark
            }
        }
    }

    // Paused while it does not breathe, so a settled answer's emblem costs no frame; the last
    // breath stays while the depth eases out.
    FrameAnimation {
        id: frames
        running: root.isBreathing && root.visible && !root.reduceMotion
        onTriggered: root.breath = FrameClock.pingPong(FrameClock.now(), 2.0, "timing")
    }
}
