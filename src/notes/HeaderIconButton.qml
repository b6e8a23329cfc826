import QtQuick
import Vesko.Design

// A square icon button of the notes top bar, with hover help.
HoverButton {
    id: root

    required iconName
    required roundCaps
    required property string help

    implicitWidth: 16 + 12
    implicitHeight: 16 + 12
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.borderTint(0x000000, root.hovered ? 0.05 : 0)

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }
    VeskoIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: 16
        lineWidth: 2
        roundCaps: root.roundCaps
        color: root.hovered ? Theme.ink : Theme.neutral500
        Accessible.ignored: true

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }
    HoverHelp {
        helpText: root.help
        shown: root.hovered
    }
}
