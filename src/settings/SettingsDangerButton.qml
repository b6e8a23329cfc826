import QtQuick
import Vesko.Design

// The kit's destructive button: red semibold text (13 pt), a red edge at 0.45, and a faint red
// fill under the pointer.
HoverButton {
    id: root

    required property string title

    radius: 8
    Accessible.name: root.title

    Rectangle {
        implicitWidth: label.implicitWidth + 28
        implicitHeight: label.implicitHeight + 16
        width: implicitWidth
        height: implicitHeight
        radius: 8
        color: root.lit ? Theme.token("settingsDangerHoverFill")
                        : Qt.alpha(Theme.token("settingsDangerHoverFill"), 0)
        border.width: 1
        border.color: Theme.token("settingsDangerEdge")

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        Text {
            id: label
            anchors.centerIn: parent
            text: root.title
            textFormat: Text.PlainText
            font: Theme.systemFont(13, Theme.fontWeight(600))
            color: Theme.dangerSoft
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
