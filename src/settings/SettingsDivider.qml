import QtQuick
import Vesko.Design

// The 1-pt hairline laid along the bottom edge of a settings row (over it, not below it).
Rectangle {
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: 1
    color: Theme.fillSubtle
}
