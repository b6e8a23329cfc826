import QtQuick
import QtQuick.Shapes
import Vesko.Design

// The indeterminate progress ring: a full track and a coloured quarter that turns clockwise, one
// turn per `period` seconds, forever. The stroke stays inside the square. With reduce motion the
// quarter rests at the top. It turns only where it can be seen: not while it or an ancestor is
// hidden, nor on a window that is hidden or minimised (a QML animation would go on turning there,
// drawing frames nobody sees).
Item {
    id: root

    property real size: 16
    property real lineWidth: 2
    property color track: Theme.neutral200
    property color arc: Theme.accent
    property real period: 0.8
    property bool spinning: false
    // Whether the quarter is turning now.
    readonly property bool turning: turn.running

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Loading")

    Item {
        id: ring
        objectName: "ring"

        readonly property real diameter: Math.max(0, root.size - root.lineWidth)

        width: root.size
        height: root.size
        anchors.centerIn: parent

        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                strokeColor: root.track
                strokeWidth: root.lineWidth
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: root.size / 2
                    centerY: root.size / 2
                    radiusX: ring.diameter / 2
                    radiusY: ring.diameter / 2
                    startAngle: 0
                    sweepAngle: 360
                }
            }

            // The quarter rests over the top: from the upper-left to the upper-right diagonal.
            ShapePath {
                strokeColor: root.arc
                strokeWidth: root.lineWidth
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: root.size / 2
                    centerY: root.size / 2
                    radiusX: ring.diameter / 2
                    radiusY: ring.diameter / 2
                    startAngle: -135
                    sweepAngle: 90
                }
            }
        }

        RotationAnimation on rotation {
            id: turn
            from: 0
            to: 360
            duration: Math.max(1, root.period * 1000)
            loops: Animation.Infinite
            running: root.spinning && !Theme.reduceMotion && root.visible
                     && root.Window.visibility !== Window.Hidden
                     && root.Window.visibility !== Window.Minimized
        }
    }

    Component.onCompleted: root.spinning = true
}
