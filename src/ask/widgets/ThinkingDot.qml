import QtQuick
import Vesko.Design

// One dot of the thinking label: small, grey and faint at rest; it swells, lifts, turns accent
// blue and fades back once every 1.4 s, `delay` after the first dot.
Rectangle {
    id: root

    property int delay: 0
    property bool animating: false
    property real swell: 0

    width: 3.5
    height: 3.5
    radius: 1.75
    color: Qt.tint(Theme.slate400, Qt.alpha(Theme.accent, root.swell))
    scale: 0.85 + 0.4 * root.swell
    opacity: 0.35 + 0.65 * root.swell
    transform: Translate { y: -2 * root.swell }
    Accessible.ignored: true

    SequentialAnimation on swell {
        running: root.animating
        PauseAnimation { duration: root.delay }
        SequentialAnimation {
            loops: Animation.Infinite
            PauseAnimation { duration: 280 }
            NumberAnimation { from: 0; to: 1; duration: 420; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
            NumberAnimation { from: 1; to: 0; duration: 420; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
            PauseAnimation { duration: 280 }
        }
        onRunningChanged: if (!running) root.swell = 0
    }
}
