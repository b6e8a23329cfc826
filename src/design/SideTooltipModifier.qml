import QtQuick
import Vesko.Design

// Put inside a control (it fills it): while the pointer is over the control, a tooltip bubble
// shows 5 points past its trailing edge, centred on its height, fading in while sliding 6 points
// outward. When the window has no room for it there (a control at the window's right), it shows
// before the leading edge instead, pointing back at the control. With `tooltipEnabled` false the
// bubble stays invisible but hover is still followed. The control raises itself above its
// neighbours while `hovered` (VeskoButton does), so that the bubble draws over them.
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
        onHoveredChanged: {
            if (hover.hovered)
                priv.place()
            priv.shown = hover.hovered
        }
    }

    QtObject {
        id: priv

        property bool shown: false
        property bool leading: false
        // The side changes while the bubble is hidden: it goes there at once instead of sliding
        // across the control.
        property bool jumping: false

        function place() {
            const window = root.Window.window
            if (!window)
                return
            const end = root.mapToItem(null, root.width + 5 + bubble.width, 0).x
            const leading = end > window.width && root.mapToItem(null, 0, 0).x - 5 - bubble.width >= 0
            if (leading === priv.leading)
                return
            priv.jumping = true
            priv.leading = leading
            priv.jumping = false
        }
    }

    SideTooltip {
        id: bubble
        objectName: "sideTooltip"
        title: root.title
        badge: root.badge
        description: root.description
        pointsRight: priv.leading
        x: priv.leading ? -width - 5 + (priv.shown ? 0 : 6) : root.width + 5 - (priv.shown ? 0 : 6)
        y: (root.height - height) / 2
        opacity: priv.shown && root.tooltipEnabled ? 1 : 0
        Accessible.ignored: true

        Behavior on x {
            enabled: !priv.jumping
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
