import QtQuick
import Vesko.Design

// A placeholder bar over a share of the width offered.
Item {
    id: root

    required property real fraction
    property real barHeight: 14
    property real radius: 4

    implicitHeight: barHeight
    height: barHeight

    SkeletonBlock {
        width: root.width * root.fraction
        height: root.barHeight
        radius: root.radius
    }
}
