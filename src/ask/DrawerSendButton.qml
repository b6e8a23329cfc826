import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The composer's round send button: dark, lifting a little under the pointer; faint and flat
// while there is nothing to send. Its fill, shadow and scale ease into each hover and press.
HoverButton {
    id: root

    property bool canSend: false
    readonly property bool lifted: root.hovered && root.canSend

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

        // The resting and the lifted shadow, one fading into the other; none while there is
        // nothing to send.
        BoxShadow {
            objectName: "restingShadow"
            caster: Qt.rect(0, 1, 30, 30)
            corner: 15
            tint: Theme.shadowTint(0x000000, root.canSend ? 0.12 : 0)
            blur: 1
            opacity: root.lifted ? 0 : 1
            visible: opacity > 0 && tint.a > 0
            Behavior on opacity { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
        }
        BoxShadow {
            objectName: "liftedShadow"
            caster: Qt.rect(0, 2, 30, 30)
            corner: 15
            tint: Theme.shadowTint(0x000000, root.canSend ? 0.22 : 0)
            blur: 3
            opacity: root.lifted ? 1 : 0
            visible: opacity > 0 && tint.a > 0
            Behavior on opacity { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
        }
        Rectangle {
            objectName: "sendFill"
            anchors.fill: parent
            radius: 15
            color: root.lifted ? Theme.inkStrong : Theme.neutral900
            Behavior on color { ColorAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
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
