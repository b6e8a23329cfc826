import QtQuick
import Vesko.Design

// "IN USE" beside the name of the template the target already uses; never wraps.
Rectangle {
    id: root

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 2
    radius: 4
    color: Theme.token("galleryInUseFill")

    GalleryText {
        id: label
        objectName: "inUseTag"
        anchors.centerIn: parent
        text: "IN USE"
        size: 10
        weight: 650
        tracking: 0.4
        color: Theme.teal
        Accessible.ignored: true
    }
}
