import QtQuick
import Vesko.Design

// One round button of the dictation controls: an icon on a circle, shrinking a little while
// pressed.
HoverButton {
    id: root

    property real size: 30
    property string glyph
    property real iconScale: 0.42
    property real iconLineWidth: 2.2
    property color circleInk: Theme.neutral900
    property color circleFill: Theme.neutral100
    property color outline: Theme.token("clear")
    property string help

    width: root.size
    height: root.size
    radius: root.size / 2
    Accessible.name: root.help

    HelpTip {
        helpText: root.help
        shown: root.hovered
    }

    Rectangle {
        width: root.size
        height: root.size
        radius: root.size / 2
        color: root.circleFill
        border.width: root.outline.a > 0 ? 1 : 0
        border.color: root.outline
        scale: root.down ? 0.92 : 1

        VeskoIcon {
            anchors.centerIn: parent
            width: root.size * root.iconScale
            height: width
            name: root.glyph
            size: width
            lineWidth: root.iconLineWidth
            roundCaps: true
            color: root.circleInk
        }
    }
}
