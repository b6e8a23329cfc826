import QtQuick
import Vesko.Design

// A miniature window (116 × 68) of a theme, drawn in fixed colours whatever the appearance: the
// Dark preview is dark in a light window too. The Auto preview is split: light on the left, dark
// on the right.
Item {
    id: root

    required property string theme

    readonly property bool isDark: root.theme === "dark"
    readonly property bool isAuto: root.theme !== "dark" && root.theme !== "light"

    width: 116
    height: 68

    // The shadow (light and auto barely one).
    BoxShadow {
        caster: Qt.rect(0, 1, root.width, root.height)
        tint: Theme.shadowTint(0x000000, root.isDark ? 0.2 : 0.03)
        corner: 8
        blur: 1
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: root.isDark ? Theme.token("themePreviewDarkBase") : Theme.white
        clip: true

        // Auto: the dark half, keeping the frame's rounded corners on the right (a clip in Qt
        // Quick is square): rounded all round, its left corners squared by a strip over them.
        Rectangle {
            visible: root.isAuto
            x: 58
            width: 58
            height: parent.height
            radius: 8
            color: Theme.token("themePreviewDarkBase")
        }
        Rectangle {
            visible: root.isAuto
            x: 58
            width: 8
            height: parent.height
            color: Theme.token("themePreviewDarkBase")
        }
        Rectangle {
            visible: root.isAuto
            x: 57
            width: 1
            height: parent.height
            color: Theme.token("themePreviewSplit")
        }

        // The dots.
        Column {
            x: 9
            y: 11
            spacing: 3
            Repeater {
                model: root.isAuto ? 3 : 4
                Rectangle {
                    width: 3
                    height: 3
                    radius: 1.5
                    color: root.isDark ? Theme.token("themePreviewDotDark") : Theme.token("themePreviewDotLight")
                }
            }
        }

        // The lines.
        Column {
            x: 19
            y: 12
            spacing: 3.5
            Rectangle {
                width: 44
                height: 4
                radius: 2
                color: root.isDark ? Theme.token("themePreviewBarDark") : Theme.token("themePreviewBarLight")
            }
            Rectangle {
                visible: !root.isAuto
                width: 32
                height: 2.5
                radius: 1.5
                color: root.isDark ? Theme.token("themePreviewLineDark") : Theme.token("themePreviewLineLight")
            }
            Rectangle {
                visible: !root.isAuto
                width: 48
                height: 2.5
                radius: 1.5
                color: root.isDark ? Theme.token("themePreviewFaintLineDark") : Theme.token("themePreviewFaintLineLight")
            }
        }

        // Auto: the bar over the dark half, cut at the edge.
        Rectangle {
            visible: root.isAuto
            x: 76
            y: 12
            width: 44
            height: 4
            radius: 2
            color: Theme.token("themePreviewBarLight")
        }

        // The accent dot.
        Rectangle {
            x: root.width - 11 - width
            y: root.height - 11 - height
            width: 6.5
            height: 6.5
            radius: 3.25
            color: Theme.token("themePreviewAccent")
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: root.isDark ? Theme.token("themePreviewFaintLineDark") : Theme.token("themePreviewEdgeLight")
    }
}
