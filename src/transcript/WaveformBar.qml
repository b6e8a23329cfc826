import QtQuick
import Vesko.Design

// One bar of the player's strip: a 2-pt rounded bar centred in a 2 × 20 frame, dark once played,
// mid-grey under the pointer, light otherwise; the hovered bar stretches to 1.15 times its
// height.
Item {
    id: root

    required property int barHeight
    required property bool isPlayed
    required property bool isHovered
    // The pointer's shade eases in and out with the stretch; turning played, as playback passes,
    // is at once.
    property color unplayedColor: root.isHovered ? Theme.neutral400 : Theme.neutral300

    Behavior on unplayedColor {
        ColorAnimation {
            duration: Theme.motion(100)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOutCurve
        }
    }

    width: 2
    height: 20
    Accessible.ignored: true

    Rectangle {
        id: bar
        objectName: "bar"
        anchors.centerIn: parent
        width: 2
        height: root.barHeight
        radius: 1
        color: root.isPlayed ? Theme.neutral900 : root.unplayedColor
        transform: Scale {
            origin.y: bar.height / 2
            yScale: root.isHovered ? 1.15 : 1

            Behavior on yScale {
                NumberAnimation {
                    duration: Theme.motion(100)
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.easeInOutCurve
                }
            }
        }
    }
}
