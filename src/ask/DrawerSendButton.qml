import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The composer's round send button: dark, lifting a little under the pointer; faint and flat
// while there is nothing to send.
HoverButton {
    id: root

    property bool canSend: false

    width: 30
    height: 30
    radius: 15
    enabled: root.canSend
    Accessible.name: qsTr("Send message")

    HelpTip {
        helpText: qsTr("Send message")
        shown: root.hovered
    }

    Item {
        width: 30
        height: 30
        opacity: root.canSend ? 1 : 0.25
        scale: !root.canSend ? 1 : root.down ? 0.94 : root.hovered ? 1.05 : 1

        Behavior on scale { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

        BoxShadow {
            caster: Qt.rect(0, root.hovered ? 2 : 1, 30, 30)
            corner: 15
            tint: Theme.shadowTint(0x000000, !root.canSend ? 0 : root.hovered ? 0.22 : 0.12)
            deviation: root.hovered ? 1.5 : 0.5
            reach: root.hovered ? 3 : 1
        }
        Rectangle {
            anchors.fill: parent
            radius: 15
            color: root.hovered && root.canSend ? Theme.inkStrong : Theme.neutral900
        }
        VeskoIcon {
            anchors.centerIn: parent
            width: 16
            height: 16
            name: "arrowUp"
            size: 16
            lineWidth: 2.5
            roundCaps: true
            color: Theme.onInk
        }
    }
}
