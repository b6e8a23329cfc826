import QtQuick
import Vesko.Design

// A placeholder block where text or media will appear, with the default shimmer. Unless given a
// width it takes the width its container offers.
Item {
    id: root

    property real radius: 4

    width: parent ? parent.width : 0
    height: 12
    implicitHeight: height

    Rectangle {
        id: block
        anchors.fill: parent
        radius: root.radius
        color: Theme.skeleton
    }

    Shimmer {
        anchors.fill: parent
        target: block
    }
}
