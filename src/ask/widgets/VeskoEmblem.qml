import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The assistant's mark. It breathes (shrinks a little and back, every two seconds) while the
// assistant thinks, and grows a touch under the pointer.
Item {
    id: root

    property bool isBreathing: false
    property real breath: 0

    width: 18
    height: 18
    Accessible.ignored: true

    HoverHandler {
        id: hover
    }

    VeskoLogo {
        anchors.centerIn: parent
        size: 18
        cornerRadius: 4
        variant: VeskoLogo.Dark
        scale: (1 - 0.08 * root.breath) * (hover.hovered ? 1.08 : 1)
        opacity: root.isBreathing ? 0.95 + 0.05 * root.breath : 1

        Behavior on scale { NumberAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
    }

    // Paused while it does not breathe, so a settled answer's emblem costs no frame.
    FrameAnimation {
        running: root.isBreathing && root.visible && !Theme.reduceMotion
        onTriggered: root.breath = FrameClock.pingPong(FrameClock.now(), 2.0, "timing")
        onRunningChanged: if (!running) root.breath = 0
    }
}
