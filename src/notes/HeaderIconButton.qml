import QtQuick
import Vesko.Design

// A square icon button of the notes top bar, with hover help.
HoverButton {
    id: root

    required property string icon
    required property bool roundCaps
    required property string help

    implicitWidth: 16 + 12
    implicitHeight: 16 + 12
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.hovered ? Theme.borderTint(0x000000, 0.05) : Theme.token("clear")
    }
    VeskoIcon {
        anchors.centerIn: parent
        name: root.icon
        size: 16
        lineWidth: 2
        roundCaps: root.roundCaps
        color: root.hovered ? Theme.ink : Theme.neutral500
        Accessible.ignored: true
    }
    HoverHelp {
        helpText: root.help
        shown: root.hovered
    }
}
