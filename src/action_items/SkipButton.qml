import QtQuick
import Vesko.ActionItems
import Vesko.Design

// A 32-point button that skips back or forward by `seconds` (negative: back).
HoverButton {
    id: root

    required property int seconds

    text: ActionItemsLook.skipLabel(root.seconds)
    implicitWidth: 32
    implicitHeight: 32
    radius: 8

    HubTooltip {
        helpText: root.text
        shown: root.hovered
    }

    Rectangle {
        width: root.width
        height: root.height
        radius: 8
        color: Theme.borderTint(0x000000, 0.05)
        opacity: root.lit ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    VeskoIcon {
        objectName: "skipIcon"
        anchors.centerIn: parent
        width: 17
        height: 17
        name: root.seconds < 0 ? "goBackward10" : "goForward10"
        size: 17
        lineWidth: 1.6
        roundCaps: true
        color: root.lit ? Theme.neutral900 : Theme.neutral700

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }
}
