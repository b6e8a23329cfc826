import QtQuick
import Vesko.Design

// Put inside a control (it fills it): while the pointer is over the control, a tooltip bubble
// shows 5 points past its trailing edge, centred on its height, fading in while sliding 6 points
// outward. With `tooltipEnabled` false the bubble stays invisible but hover is still followed.
// The control raises itself above its neighbours while `hovered` (VeskoButton does), so that the
// bubble draws over them.
Item {
    id: root

    property string title
    property string badge
    property string description
    property bool tooltipEnabled: true
    readonly property bool hovered: hover.hovered

    anchors.fill: parent

    HoverHandler {
        id: hover
    }

    SideTooltip {
        id: bubble
        objectName: "sideTooltip"
        title: root.title
        badge: root.badge
        description: root.description
        x: root.width + 5 - (root.hovered ? 0 : 6)
        y: (root.height - height) / 2
        opacity: root.hovered && root.tooltipEnabled ? 1 : 0
        Accessible.ignored: true

        Behavior on x {
            NumberAnimation {
                duration: Theme.motion(150)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.entranceCurve
            }
        }
        Behavior on opacity {
            NumberAnimation {
                duration: Theme.motion(150)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.entranceCurve
            }
        }
    }
}
