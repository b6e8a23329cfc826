import QtQuick
import Vesko.Design

// The kit's neutral button: the title in the system font (13 pt, medium) on white, edged in grey;
// under the pointer a faint fill and a darker edge. It follows its enabled state.
HoverButton {
    id: root

    required property string title

    radius: 8
    Accessible.name: root.title
    baselineOffset: face.y + label.y + label.baselineOffset

    Rectangle {
        id: face
        implicitWidth: label.implicitWidth + 28
        implicitHeight: label.implicitHeight + 14
        width: implicitWidth
        height: implicitHeight
        radius: 8
        color: root.lit ? Theme.surfaceMuted : Theme.surface
        border.width: 1
        border.color: root.lit ? Theme.neutral300 : Theme.neutral200
        opacity: root.enabled ? 1 : 0.5

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        Text {
            id: label
            anchors.centerIn: parent
            text: root.title
            textFormat: Text.PlainText
            font: Theme.systemFont(13, Theme.fontWeight(500))
            color: Theme.neutral900
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
