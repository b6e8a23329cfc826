import QtQuick
import QtQuick.Layouts
import Vesko.Design

// One item of the account popup: icon, title and the key caps of its shortcut (labels only; the
// menu bar owns the shortcut itself).
HoverButton {
    id: root

    property string title
    // The key caps in display order.
    property var shortcut: []

    implicitWidth: row.implicitWidth + 18
    implicitHeight: Math.max(17, row.implicitHeight) + 14
    radius: 8
    Accessible.name: root.title

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.lit ? Theme.borderTint(0x000000, 0.045) : "transparent"
        scale: root.down ? 0.985 : 1
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        spacing: 9
        scale: root.down ? 0.985 : 1

        VeskoIcon {
            name: root.iconName
            size: 15
            lineWidth: 1.8
            roundCaps: true
            color: root.lit ? Theme.neutral900 : Theme.neutral500
        }
        VeskoText {
            Layout.fillWidth: true
            text: root.title
            textStyle: VeskoText.MenuItem
            Accessible.ignored: true
        }
        Row {
            spacing: 2.5
            Accessible.ignored: true

            Repeater {
                model: root.shortcut

                delegate: Keycap {
                    required property string modelData
                    text: modelData
                    font: Theme.systemFont(10, 500)
                    foreground: root.lit ? Theme.neutral600 : Theme.neutral500
                    background: Theme.borderTint(0x000000, root.lit ? 0.05 : 0.035)
                    border: Theme.borderTint(0x000000, root.lit ? 0.09 : 0.06)
                    horizontalPadding: 3.5
                    verticalPadding: 2
                    minimumWidth: 17
                }
            }
        }
    }
}
