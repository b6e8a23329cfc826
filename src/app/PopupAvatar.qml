import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.App
import Vesko.Design

// The account's picture over its initial disc. The initial shows while the picture loads, when
// there is none to load, and for the rest of this view's life once a load has failed.
Item {
    id: root

    required property AccountPresentation account
    property real size: 28
    property real fontSize: 12
    property int style: AvatarInitial.Blue
    property bool failed: false

    readonly property url imageURL: root.account.imageURL(root.failed)

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    AvatarInitial {
        objectName: "avatarInitial"
        text: root.account.initial
        size: root.size
        fontSize: root.fontSize
        style: root.style
    }

    Image {
        id: picture
        objectName: "avatarImage"
        anchors.fill: parent
        visible: status === Image.Ready
        source: root.imageURL
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        layer.enabled: status === Image.Ready
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: root.size
                height: root.size
                radius: root.size / 2
            }
        }
        onStatusChanged: {
            if (status === Image.Error)
                root.failed = true
        }
    }
}
