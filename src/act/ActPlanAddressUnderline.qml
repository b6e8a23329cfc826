import QtQuick
import QtQuick.Shapes
import Vesko.Act

// The dashed amber line under an address field that holds no valid address.
Shape {
    id: root

    required property bool shown
    required property ActPlanPalette colors

    visible: root.shown
    height: 1

    ShapePath {
        strokeColor: root.colors.warningLine
        strokeWidth: 1
        fillColor: root.colors.clear
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        strokeStyle: ShapePath.DashLine
        dashPattern: [3, 2]
        startX: 0
        startY: 0.5
        PathLine {
            x: root.width
            y: 0.5
        }
    }
}
