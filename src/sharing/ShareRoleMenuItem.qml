import QtQuick
import Vesko.Design

// One entry of the role menu: an icon and a title across the menu's width; the danger entry is
// red, darker on a pale red fill under the pointer.
HoverButton {
    id: root

    required property string glyph
    required property real iconLineWidth
    required property string title
    property bool isDanger: false

    property color labelInk: !root.isDanger ? Theme.ink : root.lit ? Theme.dangerStrong : Theme.danger

    Behavior on labelInk {
        ColorAnimation {
            duration: Theme.quickEaseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    implicitHeight: row.implicitHeight + 12
    radius: 5
    Accessible.name: root.title

    Rectangle {
        width: root.width
        height: root.height
        radius: 5
        color: Qt.alpha(root.isDanger ? Theme.dangerSurface : Theme.neutral100, root.lit ? 1 : 0)

        Behavior on color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    Row {
        id: row
        x: 10
        y: 6
        spacing: 8

        Item {
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter

            VeskoIcon {
                anchors.centerIn: parent
                name: root.glyph
                size: 13
                lineWidth: root.iconLineWidth
                roundCaps: true
                color: root.labelInk
            }
        }
        ShareText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            face: root.isDanger ? "Satoshi-Medium" : "Satoshi-Bold"
            size: 13.12
            maximumLineCount: 1
            color: root.labelInk
            Accessible.ignored: true
        }
    }
}
