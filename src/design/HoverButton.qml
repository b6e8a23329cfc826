import QtQuick
import Vesko.Design

// A kit button without chrome whose label is built from two flags: `lit` (the pointer is over it
// and it is enabled; `hovered` alone follows the pointer) and `down` (pressed by the pointer or
// the keyboard). Its whole rectangle takes clicks, transparent parts included; a disabled button
// takes none. The label is the button's children; they read the flags through the button's id
// and animate their own changes with the shared quick ease. Focus, keys and the screen reader's
// press come from VeskoButton (its focus ring follows `radius`); an icon-only label needs an
// `Accessible.name`.
VeskoButton {
    id: root

    default property alias label: labelBox.data

    padding: 0
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    background: null

    contentItem: Item {
        id: labelBox
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
