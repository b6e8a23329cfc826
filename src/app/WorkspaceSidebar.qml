import QtQuick
import Vesko.App
import Vesko.Design
import Vesko.Store
import Vesko.Update

// The left column: the expanded sidebar (270 wide) or the collapsed strip (60 wide), by the
// store's isSidebarCollapsed. The width change runs on the entrance curve over 0.3 s; the strip
// grows in by itself.
Item {
    id: root

    required property WorkspaceStore store
    required property OverlayStack overlays
    required property WorkspaceViewModel viewModel
    // The application's updater, whose notice the sidebar offers; none in view tests.
    property SoftwareUpdater updater: null

    readonly property bool collapsed: root.store.isSidebarCollapsed

    width: root.collapsed ? 60 : 270

    Behavior on width {
        NumberAnimation {
            duration: Theme.motion(300)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
    }

    // A faint shadow cast onto the content, drawn only beyond the opaque sidebar.
    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.015), radius: 6, x: 2, y: 0 }]

        Rectangle {
            width: root.width
            height: root.height
            color: Theme.surface
        }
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
            overlays: root.overlays
            viewModel: root.viewModel
            updater: root.updater
        }
    }

    Loader {
        objectName: "collapsedSidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 60
        active: root.collapsed
        sourceComponent: CollapsedSidebar {
            store: root.store
            overlays: root.overlays
            updater: root.updater
        }
    }

    // The trailing line.
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.border
    }
}
