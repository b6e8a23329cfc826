import QtQuick
import QtQuick.Layouts
import Vesko.Design

// One item of the account popup: icon, title and the key caps of its shortcut (labels only; the
// menu bar owns the shortcut itself).
HoverButton {
    id: root

    property string icon
    property string title
    property var shortcut: []

    implicitWidth: row.implicitWidth + 18
    implicitHeight: Math.max(17, row.implicitHeight) + 14
    Accessible.name: root.title

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.hovered ? Theme.borderTint(0x000000, 0.045) : "transparent"
        scale: root.pressed ? 0.985 : 1
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        spacing: 9
        scale: root.pressed ? 0.985 : 1

        VeskoIcon {
            name: root.icon
            size: 15
            lineWidth: 1.8
            roundCaps: true
            color: root.hovered ? Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                                : Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            color: Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
            font: {
                const f = Theme.variableFont("Inter-Regular", 13, 480, 14);
                f.letterSpacing = -0.13;
                return f;
            }
        }
        Row {
            spacing: 2.5
            Repeater {
                model: root.shortcut
                Keycap {
                    required property string modelData
                    text: modelData
                    font: Theme.systemFont(10, 500)
                    foreground: root.hovered ? Theme.dynamicHexColor(0x52525B, 0x9D9D98, 1)
                                             : Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
                    background: Theme.borderTint(0x000000, root.hovered ? 0.05 : 0.035)
                    border: Theme.borderTint(0x000000, root.hovered ? 0.09 : 0.06)
                    horizontalPadding: 3.5
                    verticalPadding: 2
                    implicitWidth: Math.max(17, implicitWidth)
                }
            }
        }
    }
}
