import QtQuick
import Vesko.Design

// A square icon button of the collapsed strip; `active` marks the tab on screen.
HoverButton {
    id: root

    property string icon
    property bool active: false
    property string labelText
    property bool roundCaps: false

    implicitWidth: 38
    implicitHeight: 38
    Accessible.name: root.labelText
    Accessible.selected: root.active

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: root.active ? Theme.dynamicHexColor(0xE4E4E7, 0x333331, 1)
             : root.hovered ? Theme.borderTint(0x000000, 0.05) : "transparent"
    }
    VeskoIcon {
        anchors.centerIn: parent
        name: root.icon
        size: 18
        lineWidth: 2
        roundCaps: root.roundCaps
        color: root.hovered || root.active ? Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
                                           : Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
    }
}
