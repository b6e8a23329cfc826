import QtQuick
import Vesko.Design

// A button of the voice-profile card in one of four looks: "secondary" (white, edged), "primary"
// (dark), "ghost" (text only, a warm fill under the pointer) and "danger" (red). Its title stays
// whole on one line. A disabled button keeps its resting look at 0.55 and ignores the pointer.
HoverButton {
    id: root

    required property string title
    property string look: "secondary"

    radius: 8
    Accessible.name: root.title

    Rectangle {
        implicitWidth: label.implicitWidth + 28
        implicitHeight: label.implicitHeight + 12
        width: implicitWidth
        height: implicitHeight
        radius: 8
        opacity: root.enabled ? 1 : 0.55
        color: {
            switch (root.look) {
            case "primary": return root.lit ? Theme.neutral800 : Theme.neutral900
            case "ghost": return root.lit ? Theme.paperDeep : Qt.alpha(Theme.paperDeep, 0)
            case "danger": return root.lit ? Theme.dangerStrong : Theme.danger
            default: return root.lit ? Theme.neutral100 : Theme.surface
            }
        }
        border.width: root.look === "secondary" ? 1 : 0
        border.color: root.lit ? Theme.neutral300 : Theme.neutral200

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        SettingsLabel {
            id: label
            objectName: "buttonLabel"
            anchors.centerIn: parent
            text: root.title
            face: "Satoshi-Bold"
            size: 12.5
            maximumLineCount: 1
            color: {
                switch (root.look) {
                case "primary": return Theme.onInk
                case "ghost": return root.lit ? Theme.neutral900 : Theme.neutral600
                case "danger": return Theme.white
                default: return Theme.neutral900
                }
            }
            Accessible.ignored: true

            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }
}
