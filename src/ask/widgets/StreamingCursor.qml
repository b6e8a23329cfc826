import QtQuick
import Vesko.Design

// The blinking block after an answer that is still arriving: an accent block that fades out and
// back every 0.8 s in the drawer, a dark bar that never drops below 15 % every 1.6 s in the tab.
Rectangle {
    id: root

    // "drawer" or "tab".
    property string style: "drawer"
    readonly property bool drawer: root.style !== "tab"

    width: root.drawer ? 7 : 6
    height: root.drawer ? 13 : 15
    radius: root.drawer ? 1 : 0
    color: root.drawer ? Theme.accent : Theme.neutral900
    Accessible.ignored: true

    SequentialAnimation on opacity {
        running: root.visible && !Theme.reduceMotion
        loops: Animation.Infinite
        NumberAnimation {
            from: root.drawer ? 1 : 0.15
            to: root.drawer ? 0 : 1
            duration: root.drawer ? 400 : 800
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
        NumberAnimation {
            from: root.drawer ? 0 : 1
            to: root.drawer ? 1 : 0.15
            duration: root.drawer ? 400 : 800
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }
}
