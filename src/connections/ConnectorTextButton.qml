import QtQuick
import Vesko.Design

// A plain text button ("Disconnect", "Keep"): no background, the title brightens on hover.
HoverButton {
    id: root

    required property string title

    radius: 4
    Accessible.name: root.title

    Item {
        implicitWidth: label.implicitWidth + 4
        implicitHeight: label.implicitHeight + 8
        width: implicitWidth
        height: implicitHeight

        Text {
            id: label
            anchors.centerIn: parent
            text: root.title
            textFormat: Text.PlainText
            font: Theme.systemFont(13, Theme.fontWeight(400))
            color: root.lit ? Theme.neutral900 : Theme.neutral500
            opacity: root.enabled ? 1 : 0.5
            Accessible.ignored: true

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }
    }
}
