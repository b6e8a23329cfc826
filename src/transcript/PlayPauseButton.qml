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

            Shape {
                anchors.fill: parent
                layer.enabled: true
                layer.samples: 4

                ShapePath {
                    strokeColor: Theme.ink
                    strokeWidth: 2
                    fillColor: Theme.token("clear")
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 19
                        centerY: 19
                        radiusX: 18
                        radiusY: 18
                        startAngle: 0
                        sweepAngle: 90
                    }
                }
            }

            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 800
                loops: Animation.Infinite
                running: ring.visible && !Theme.reduceMotion
            }
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: root.helpText
        shown: root.hovered
    }
}
