import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.Design

// The product's square mark from the application's images, with rounded corners and a faint
// white hairline in dark appearance.
Item {
    id: root

    property real size: 32

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        id: image
        anchors.fill: parent
        source: "images/BrandMark.png"
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        smooth: true
        mipmap: true
        visible: false
    }

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 0.21 * root.size
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: image
        maskSource: mask
    }

    Rectangle {
        anchors.fill: parent
        radius: 0.21 * root.size
        color: "transparent"
        border.width: 1
        border.color: Theme.brandMarkSheen
    }
}
