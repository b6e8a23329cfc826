import QtQuick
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

    // The image's own texture through the kit's rounded-corner shader: no mask or copy of the
    // image rendered offscreen, and no effects module loaded for the sign-in screen.
    ShaderEffect {
        anchors.fill: parent
        property variant source: image
        property size area: Qt.size(width, height)
        property real corner: 0.21 * root.size
        fragmentShader: "qrc:/vesko/design/shaders/rounded_image.frag.qsb"
    }

    Rectangle {
        anchors.fill: parent
        radius: 0.21 * root.size
        color: "transparent"
        border.width: 1
        border.color: Theme.brandMarkSheen
    }
}
