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
    action: () => root.picked()
    Accessible.name: root.caption
    Accessible.checkable: true
    Accessible.checked: root.isActive
    Keys.onSpacePressed: root.picked()
    Keys.onReturnPressed: root.picked()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.isActive ? Theme.neutral900 : root.hovered ? Theme.neutral200 : Theme.neutral100
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: root.caption
        textFormat: Text.PlainText
        font: Theme.systemFont(11, Theme.fontWeight(root.isActive ? 600 : 500))
        color: root.isActive ? Theme.onInk : root.hovered ? Theme.ink : Theme.neutral600
    }
}
