import QtQuick
import Vesko.Design

// The ring that orbits the assistant's emblem while it thinks. When it stops it fades, shrinks
// and turns away instead of vanishing.
Item {
    id: root

    property bool isActive: false

    width: 30
    height: 30
    opacity: root.isActive ? 1 : 0
    scale: root.isActive ? 1 : 0.7
    rotation: root.isActive ? 0 : 60
    Accessible.ignored: true

    Behavior on opacity { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    Behavior on scale { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    Behavior on rotation { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

    RingSpinner {
        anchors.centerIn: parent
        size: 25
        lineWidth: 2
        track: Theme.borderTint(0x000000, 0.08)
        arc: Theme.accent
        period: 1.15
        spinning: root.isActive && root.visible
    }
}
