import QtQuick
import QtQuick.Shapes
import Vesko.Design

// Three quarters of a circle turning once every 0.7 s, in the current ink.
Item {
    id: root

    property real size: 11
    property real lineWidth: 1.75
    property color color: Theme.neutral900

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: (root.size - root.lineWidth) / 2
                radiusY: (root.size - root.lineWidth) / 2
                startAngle: -90
                sweepAngle: 270
            }
        }

        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 700
            loops: Animation.Infinite
            running: root.visible && !Theme.reduceMotion
        }
    }
}
