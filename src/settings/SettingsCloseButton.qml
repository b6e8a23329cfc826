import QtQuick
import Vesko.Design

// The settings modal's round close button (32 × 32): an x on white in a grey ring, darker under
// the pointer.
HoverButton {
    id: root

    radius: 16
    Accessible.name: qsTr("Close Settings")

    Rectangle {
        width: 32
        height: 32
        radius: 16
        color: root.lit ? Theme.neutral100 : Theme.surface
        border.width: 1
        border.color: root.lit ? Theme.neutral300 : Theme.fillMuted

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        VeskoIcon {
            anchors.centerIn: parent
            name: "x"
            size: 13
            lineWidth: 2.5
            roundCaps: true
            color: root.lit ? Theme.neutral900 : Theme.neutral500
            Accessible.ignored: true

            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }
}
