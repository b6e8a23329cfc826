import QtQuick
import Vesko.Design

// The loader glyph turning clockwise, one turn every 0.9 s at an even speed, from the moment it
// is shown (at rest under reduce motion).
VeskoIcon {
    id: root

    property bool spinning: false

    name: "loader"
    lineWidth: 2
    roundCaps: true
    width: root.size
    height: root.size
    Accessible.ignored: true

    RotationAnimation on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: root.spinning && root.visible && !Theme.reduceMotion
    }

    Component.onCompleted: root.spinning = true
}
