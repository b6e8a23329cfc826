import QtQuick
import QtQuick.Shapes
import Vesko.Design

// The round play/pause button of the player bar. While playback waits for audio a quarter ring
// turns around it, once every 0.8 s.
HoverButton {
    id: root

    required property bool isPlaying
    required property bool isBuffering
    required property string accessibleName
    required property string helpText

    implicitWidth: 32
    implicitHeight: 32
    activeFocusOnTab: true
    Accessible.name: root.accessibleName
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    // The whole face, the loading ring with it, gives a little under the press.
    Item {
        anchors.fill: parent
        scale: root.pressed ? 0.96 : 1

        Rectangle {
            objectName: "playCircle"
            anchors.fill: parent
            radius: width / 2
            color: root.hovered ? Theme.token("playerButtonHover") : Theme.ink
            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        VeskoIcon {
            objectName: "playIcon"
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: root.isPlaying ? 0 : 1
            name: root.isPlaying ? "pause" : "play"
            size: 12
            lineWidth: 2
            roundCaps: true
            color: Theme.onInk
        }

        Item {
            id: ring
            objectName: "bufferingRing"
            visible: root.isBuffering
            anchors.centerIn: parent
            width: 38
            height: 38
            Accessible.ignored: true

            // The ring's line is centred on the 38-point circle, so half of it lies outside.
            Shape {
                anchors.centerIn: parent
                width: 40
                height: 40
                layer.enabled: true
                layer.samples: 4

                ShapePath {
                    strokeColor: Theme.ink
                    strokeWidth: 2
                    fillColor: Theme.token("clear")
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 20
                        centerY: 20
                        radiusX: 19
                        radiusY: 19
                        startAngle: 0
                        sweepAngle: 90
                    }
                }
            }

            // A turn every 0.8 s, keyed to the clock rather than to when the ring appeared.
            FrameAnimation {
                running: ring.visible && !Theme.reduceMotion
                onTriggered: ring.rotation = 360 * (Date.now() % 800) / 800
            }
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: root.helpText
        shown: root.hovered
    }
}
