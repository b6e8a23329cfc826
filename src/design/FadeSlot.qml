import QtQuick
import Vesko.Design

// The place, in a column, of a view that comes and goes. While `open` the slot takes
// `contentHeight` and its content fades in from `offsetY` points below its place; closed, the
// content fades out the same way while the room closes, then the slot hides. The content keeps
// what it shows until then. The room is cut to the slot only while it changes, so that what the
// content shows beside itself (a tooltip) is not cut. Under reduce motion nothing moves: the room
// opens at once and the content fades in where it stands; going, it fades out there, then the
// room closes at once. Put the content inside:
// FadeSlot { open: …; contentHeight: bar.implicitHeight; Bar {} }.
Item {
    id: root

    property bool open: false
    property real contentHeight: 0
    property real offsetY: 6
    property int duration: 180
    property bool reduceMotion: Theme.reduceMotion

    default property alias content: box.data

    // Under reduce motion the room stays while the content fades out, so that it never fades
    // over what lies beside the slot.
    height: root.open || (root.reduceMotion && box.opacity > 0) ? root.contentHeight : 0
    visible: root.height > 0
    clip: growth.running

    Behavior on height {
        enabled: !root.reduceMotion
        NumberAnimation {
            id: growth
            duration: Theme.motion(root.duration)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    Item {
        id: box
        objectName: "fadeSlotContent"
        anchors.bottom: parent.bottom
        width: root.width
        height: root.contentHeight
        visible: box.opacity > 0
        opacity: root.open ? 1 : 0
        transform: Translate {
            y: root.open || root.reduceMotion ? 0 : root.offsetY

            Behavior on y {
                enabled: !root.reduceMotion
                NumberAnimation {
                    duration: Theme.motion(root.duration)
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.fade(root.duration)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }
}
