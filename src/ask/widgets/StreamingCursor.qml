import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The blinking block after an answer that is still arriving: an accent block that fades out and
// back every 0.8 s in the drawer, a dark bar that never drops below 15 % every 1.6 s in the tab.
// Its opacity is a function of the frame clock, so every cursor blinks in the same phase.
Rectangle {
    id: root

    // "drawer" or "tab".
    property string style: "drawer"
    readonly property bool drawer: root.style !== "tab"

    width: root.drawer ? 7 : 6
    height: root.drawer ? 13 : 15
    radius: root.drawer ? 1 : 0
    color: root.drawer ? Theme.accent : Theme.neutral900
    opacity: FrameClock.cursorOpacity(root.style, frames.time)
    Accessible.ignored: true

    FrameAnimation {
        id: frames
        property real time: FrameClock.now()
        running: root.visible && !Theme.reduceMotion
        onTriggered: frames.time = FrameClock.now()
    }
}
