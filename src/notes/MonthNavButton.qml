import QtQuick
import Vesko.Design

// "Previous month" and "Next month" of the date popover.
HoverButton {
    id: root

    required property string icon
    required property string caption

    signal pressedOnce

    width: 26
    height: 26
    activeFocusOnTab: true
    action: () => root.pressedOnce()
    Accessible.name: root.caption
    Keys.onSpacePressed: root.pressedOnce()
    Keys.onReturnPressed: root.pressedOnce()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.hovered ? Theme.neutral100 : Theme.token("clear")
    }
    VeskoIcon {
        anchors.centerIn: parent
        name: root.icon
        size: 13
        lineWidth: 2.5
        roundCaps: true
        color: root.hovered ? Theme.ink : Theme.neutral500
        Accessible.ignored: true
    }
}
