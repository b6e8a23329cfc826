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

    // 1 under the pointer, 0 away from it, eased on the quick curve.
    property real hoverLevel: root.lit ? 1 : 0

    Behavior on hoverLevel {
        NumberAnimation {
            duration: Theme.quickEaseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.borderTint(0x000000, 0.045 * root.hoverLevel)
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
            color: Qt.tint(Theme.neutral500, Qt.alpha(Theme.neutral900, root.hoverLevel))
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
                    foreground: Qt.tint(Theme.neutral500, Qt.alpha(Theme.neutral600, root.hoverLevel))
                    background: Theme.borderTint(0x000000, 0.035 + 0.015 * root.hoverLevel)
                    border: Theme.borderTint(0x000000, 0.06 + 0.03 * root.hoverLevel)
                    // A frame of at least 17 by 17 (a 10-point key is less tall), then 3.5 on
                    // either side.
                    horizontalPadding: 3.5
                    minimumWidth: 17 + 2 * 3.5
                    implicitHeight: 17
                }
            }
        }
    }
}
