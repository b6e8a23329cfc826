import QtQuick
import Vesko.App
import Vesko.Design
import Vesko.Store

// The left column: the expanded sidebar (270 wide) or the collapsed strip (60 wide), by the
// store's isSidebarCollapsed. The width change runs on the entrance curve over 0.3 s; the strip
// grows in from 0.95 while fading in.
Item {
    id: root

    required property WorkspaceStore store
    required property WorkspaceViewModel viewModel

    readonly property bool collapsed: root.store.isSidebarCollapsed

    width: root.collapsed ? 60 : 270
    clip: false

    Behavior on width {
        NumberAnimation {
            duration: Theme.motion(300)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
    }

    // A faint shadow cast onto the content.
    Rectangle {
        x: root.width
        width: 8
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.shadowTint(0x000000, 0.03) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.dynamicHexColor(0xFFFFFF, 0x1A1A19, 1)
    }

    Loader {
        objectName: "expandedSidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 270
        active: !root.collapsed
        sourceComponent: ExpandedSidebar {
            store: root.store
            viewModel: root.viewModel
        }
    }

    Loader {
        id: strip
        objectName: "collapsedSidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 60
        active: root.collapsed
        sourceComponent: CollapsedSidebar {
            store: root.store
        }
        onLoaded: stripIn.restart()

        ParallelAnimation {
            id: stripIn
            NumberAnimation {
                target: strip
                property: "scale"
                from: 0.95
                to: 1
                duration: Theme.motion(300)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.entranceCurve
            }
            NumberAnimation {
                target: strip
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.motion(300)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.entranceCurve
            }
        }
    }

    // The trailing line.
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.dynamicHexColor(0xE7E5DF, 0x2A2A28, 1)
    }
}
