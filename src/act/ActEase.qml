import QtQuick
import Vesko.Design

// The thread's one motion: the ease (0.25, 0.1), (0.25, 1) over `seconds`, 0.15 s unless given,
// the length of a hover's change. It animates numbers and colours alike: Behavior on color
// { ActEase {} }. What moves or grows stands still under reduce motion (the view's own setting
// where it has one); a change that only fades (`fades`) keeps its time there.
PropertyAnimation {
    property real seconds: 0.15
    property bool fades: false
    property bool reduceMotion: Theme.reduceMotion

    duration: !fades && reduceMotion ? 0 : Math.round(seconds * 1000)
    easing.type: Easing.Bezier
    easing.bezierCurve: Theme.quickEaseCurve
}
