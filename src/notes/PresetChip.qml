import QtQuick
import Vesko.Design

// One preset of the date popover ("All", "Today", "Yesterday", "7D", "30D").
HoverButton {
    id: root

    required property string caption
    required property bool isActive

    signal picked

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 8
    activeFocusOnTab: true
    onClicked: root.picked()
    Accessible.name: root.caption
    Accessible.checkable: true
    Accessible.checked: root.isActive
    Keys.onSpacePressed: root.picked()
    Keys.onReturnPressed: root.picked()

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
        color: root.isActive ? Theme.neutral900 : Qt.tint(Theme.neutral100, Qt.alpha(Theme.neutral200, root.hoverLevel))
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: root.caption
        textFormat: Text.PlainText
        font: Theme.systemFont(11, Theme.fontWeight(root.isActive ? 600 : 500))
        color: root.isActive ? Theme.onInk : Qt.tint(Theme.neutral600, Qt.alpha(Theme.ink, root.hoverLevel))
    }
}
