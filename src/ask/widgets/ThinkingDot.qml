import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// One dot of the thinking label: small, grey and faint at rest; it swells, lifts, turns accent
// blue and glows once every 1.4 s, 0.2 s after the dot before it. `time` is the frame clock's.
Rectangle {
    id: root

    property int index: 0
    property real time: 0
    readonly property real swell: FrameClock.thinkingDot(root.time, root.index)

    width: 3.5
    height: 3.5
    radius: 1.75
    color: Qt.tint(Theme.slate400, Qt.alpha(Theme.accent, root.swell))
    scale: 0.85 + 0.4 * root.swell
    opacity: 0.35 + 0.65 * root.swell
    transform: Translate { y: -2 * root.swell }
    Accessible.ignored: true

    // Its glow: the accent spread wide and a white core, both only as strong as the swell, so a
    // resting dot casts none.
    ShadowStack {
        anchors.fill: parent
        z: -1
        cornerRadius: root.radius
        layers: [
            { color: Qt.alpha(Theme.accent, 0.75 * root.swell), radius: 3, x: 0, y: 0 },
            { color: Qt.alpha(Theme.white, 0.9 * root.swell), radius: 1, x: 0, y: 0 }
        ]
    }
}
