import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The ring that orbits the assistant's emblem while it thinks: a gradient arc that turns once
// every 1.15 s, easing in and out of each turn, in a glow that swells and fades every 2.4 s. When
// it stops it fades, shrinks and turns away instead of vanishing, and its frames stop with it.
Item {
    id: root

    property bool isActive: false
    property bool reduceMotion: Theme.reduceMotion
    readonly property bool animating: frames.running

    width: 30
    height: 30
    opacity: root.isActive ? 1 : 0
    scale: root.isActive ? 1 : 0.7
    rotation: root.isActive ? 0 : 60
    Accessible.ignored: true

    Behavior on opacity { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    Behavior on scale { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    Behavior on rotation { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

    // Larger than the spinner, so that the glow has room beyond the ring.
    OrbitalRing {
        id: ring
        objectName: "orbitalRing"
        anchors.centerIn: parent
        width: 40
        height: 40
        diameter: 25
        lineWidth: 2
        track: Theme.borderTint(0x000000, 0.08)
        accent: Theme.accent
        lightAccent: Theme.accentLight
        smooth: true
    }

    // On the frame clock, so every spinner turns and pulses in the same phase.
    FrameAnimation {
        id: frames
        running: root.isActive && root.visible && !root.reduceMotion
        onTriggered: {
            const t = FrameClock.now()
            ring.rotation = 360 * FrameClock.spinnerTurn(t)
            ring.pulse = FrameClock.pingPong(t, 2.4, "timing")
        }
    }
}
