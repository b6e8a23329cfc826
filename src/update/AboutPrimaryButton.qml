import QtQuick
import Vesko.Design

// The About page's dark call to action: an icon and a title on a rounded fill that lightens
// under the pointer and dims while pressed.
HoverButton {
    id: root

    required property string title
    required property string iconName

    radius: 8
    opacity: root.down ? 0.9 : 1
    Accessible.name: root.title

    Rectangle {
        objectName: "primaryFace"
        implicitWidth: row.implicitWidth + 28
        implicitHeight: row.implicitHeight + 14
        radius: 8
        color: root.lit ? Theme.inkSoft : Theme.ink

        Behavior on color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }

        Row {
            id: row
            x: 14
            y: 7
            spacing: 6

            VeskoIcon {
                objectName: "primaryIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 13
                lineWidth: 2
                roundCaps: true
                color: Theme.onInk
            }
            VeskoText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.systemFont(13, Theme.fontWeight(600))
                color: Theme.onInk
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
    }
}
