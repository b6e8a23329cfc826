import QtQuick
import Vesko.Design

// "Previous month" and "Next month" of the date popover.
HoverButton {
    id: root

    required iconName
    required property string caption

    signal pressedOnce

    width: 26
    height: 26
    activeFocusOnTab: true
    onClicked: root.pressedOnce()
    Accessible.name: root.caption
    Keys.onSpacePressed: root.pressedOnce()
    Keys.onReturnPressed: root.pressedOnce()

    // 1 under the pointer, 0 away from it, eased on the quick curve.
    property real hoverLevel: root.hovered ? 1 : 0

    Behavior on hoverLevel {
        NumberAnimation {
            duration: Theme.quickEaseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.alpha(Theme.neutral100, root.hoverLevel)
    }
    VeskoIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: 13
        lineWidth: 2.5
        roundCaps: true
        color: Qt.tint(Theme.neutral500, Qt.alpha(Theme.ink, root.hoverLevel))
        Accessible.ignored: true
    }
}
