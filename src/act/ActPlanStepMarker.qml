import QtQuick
import QtQuick.Shapes
import Vesko.Act
import Vesko.Design

// The marker before a step: a filled check once done, a dashed ring while waiting.
Item {
    id: root

    required property bool done
    required property ActPlanPalette colors

    implicitWidth: 18
    implicitHeight: 18
    Accessible.role: Accessible.Graphic
    Accessible.name: root.done ? qsTr("Done") : qsTr("Waiting")

    Rectangle {
        visible: root.done
        anchors.fill: parent
        radius: width / 2
        color: root.colors.doneMarker

        VeskoIcon {
            anchors.centerIn: parent
            name: "luCheck"
            size: 11
            lineWidth: 3
            roundCaps: true
            color: root.colors.onDoneMarker
        }
    }

    Shape {
        objectName: "waitingRing"
        visible: !root.done
        anchors.fill: parent
        // Smooth edges: the ring is drawn once into a multisampled layer.
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: root.colors.secondaryText
            strokeWidth: 1.5
            fillColor: root.colors.clear
            strokeStyle: ShapePath.DashLine
            // Dashes end where they end: a square cap would stretch each by the line's width and
            // all but close the gaps.
            capStyle: ShapePath.FlatCap
            dashPattern: [2.5 / 1.5, 2 / 1.5]
            PathAngleArc {
                centerX: 9
                centerY: 9
                radiusX: 9 - 0.75
                radiusY: 9 - 0.75
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
}
