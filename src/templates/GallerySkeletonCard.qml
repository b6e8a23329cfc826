import QtQuick
import Vesko.Design

// A card-sized placeholder while the catalogue loads: a soft highlight sweeps across it from the
// trailing to the leading side, over and over. Screen readers pass it by.
Item {
    id: root

    implicitHeight: 86
    Accessible.ignored: true

    Rectangle {
        id: base
        anchors.fill: parent
        radius: 12
        color: Theme.rowHover
    }

    // The kit's sweep runs towards the trailing edge; mirrored, it runs back.
    Shimmer {
        anchors.fill: parent
        target: base
        period: 1.3
        colors: [Theme.rowHover, Theme.rowHover, Theme.railHover, Theme.rowHover, Theme.rowHover]
        stops: [0, 0.33, 0.5, 0.67, 1]
        transform: Scale {
            xScale: -1
            origin.x: root.width / 2
        }
    }
}
