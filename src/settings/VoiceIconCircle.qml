import QtQuick
import Vesko.Design

// The microphone badge of the voice-profile card (38 × 38). While live it turns teal and a ring
// keeps growing out of it and fading, over and over; going live and back eases out over 0.2 s,
// the ring fading in and out with it.
Item {
    id: root

    property bool isLive: false

    width: 38
    height: 38

    Rectangle {
        anchors.fill: parent
        radius: 19
        color: root.isLive ? Theme.token("voiceIconLiveFill") : Theme.paperDeep
        Behavior on color { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
    }

    VeskoIcon {
        anchors.centerIn: parent
        name: "mic"
        size: 20
        lineWidth: 2
        roundCaps: true
        color: root.isLive ? Theme.teal : Theme.neutral900
        Accessible.ignored: true
        Behavior on color { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
    }

    Item {
        id: ringHolder
        anchors.fill: parent
        opacity: root.isLive ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }

        Loader {
            objectName: "pulseRing"
            anchors.fill: parent
            // Kept while it fades out; each time it comes it starts again from the circle's edge.
            active: root.isLive || ringHolder.opacity > 0
            sourceComponent: Rectangle {
                id: ring
                radius: 19
                color: "transparent"
                border.width: 2
                border.color: Theme.teal
                opacity: 0.35
                Accessible.ignored: true

                ParallelAnimation {
                    running: !Theme.reduceMotion && ring.visible
                    loops: Animation.Infinite
                    NumberAnimation { target: ring; property: "scale"; from: 1; to: 1.45; duration: 1600; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve }
                    NumberAnimation { target: ring; property: "opacity"; from: 0.35; to: 0; duration: 1600; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve }
                }
            }
        }
    }
}
