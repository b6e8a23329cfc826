import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design

// One row of a small floating menu: icon and title, red for a destructive one.
HoverButton {
    id: root

    required property string glyph
    required property string title
    property bool danger: false
    property real iconSize: 13
    property real fontSize: 12.5
    readonly property color foreground: root.danger ? (root.lit ? Theme.dangerStrong : Theme.danger)
                                                    : (root.lit ? Theme.neutral900 : Theme.neutral700)

    implicitWidth: row.implicitWidth + 20
    width: parent ? Math.max(parent.width, implicitWidth) : implicitWidth
    height: row.implicitHeight + 14
    radius: 6
    Accessible.name: root.title

    Rectangle {
        width: root.width
        height: root.height
        radius: 6
        color: !root.lit ? "transparent" : root.danger ? Theme.dangerSurface : Theme.neutral100

        Row {
            id: row
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: root.iconSize
                height: root.iconSize
                name: root.glyph
                size: root.iconSize
                lineWidth: 1.8
                roundCaps: true
                color: root.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", root.fontSize, 450, 14)
                color: root.foreground
                Accessible.ignored: true
            }
        }
    }
}
