import QtQuick
import Vesko.Design

// The panel under the voice card's header: a rule across the top, its items 12 pt apart below
// it. It fades in while sliding 4 pt down into place when it first shows.
Item {
    id: root

    default property alias content: column.data

    implicitHeight: 16 + 16 + column.implicitHeight
    opacity: 0

    // The rule lies along the top of the padded area, taking none of its room.
    Rectangle {
        y: 16
        width: root.width
        height: 1
        color: Theme.token("voicePanelRule")
    }

    Column {
        id: column
        y: 32
        width: root.width
        spacing: 12
    }

    transform: Translate { id: shift; y: -4 }

    ParallelAnimation {
        running: true
        NumberAnimation { target: root; property: "opacity"; to: 1; duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve }
        NumberAnimation { target: shift; property: "y"; to: 0; duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve }
    }
}
