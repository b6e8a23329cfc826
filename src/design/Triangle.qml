import QtQuick
import QtQuick.Shapes

// The tooltip's arrow: from the top-right corner to the middle of the left edge to the
// bottom-right corner, filled.
Shape {
    id: root

    property color color: "black"

    implicitWidth: 5
    implicitHeight: 10
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeWidth: -1
        fillColor: root.color
        startX: root.width
        startY: 0
        PathLine { x: 0; y: root.height / 2 }
        PathLine { x: root.width; y: root.height }
        PathLine { x: root.width; y: 0 }
    }
}
