import QtQuick
import QtQuick.Shapes
import Vesko.Design

// A circular arrow with the number of seconds inside: turning back (anticlockwise, the head at
// the upper left) or forward (clockwise, the head at the upper right).
Item {
    id: root

    property int seconds: 15
    property bool forward: false
    property color color: Theme.neutral600

    implicitWidth: 17
    implicitHeight: 17
    Accessible.ignored: true

    Shape {
        objectName: "skipArrow"
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        // Drawn for the forward arrow; the back arrow is its mirror image.
        transform: Scale {
            origin.x: root.width / 2
            xScale: root.forward ? 1 : -1
        }

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.4
            fillColor: Theme.token("clear")
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - 1.2
                radiusY: root.height / 2 - 1.2
                startAngle: -80
                sweepAngle: 330
            }
        }

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.4
            fillColor: root.color
            joinStyle: ShapePath.RoundJoin
            startX: root.width / 2 + 0.5
            startY: -0.2
            PathLine { x: root.width / 2 + 3.6; y: 1.6 }
            PathLine { x: root.width / 2 + 0.5; y: 3.4 }
            PathLine { x: root.width / 2 + 0.5; y: -0.2 }
        }
    }

    Text {
        objectName: "skipSeconds"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 0.5
        text: root.seconds
        textFormat: Text.PlainText
        font: Theme.systemFont(6.5, 700)
        color: root.color
    }
}
