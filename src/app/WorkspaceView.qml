import QtQuick
import QtQuick.Layouts
import Vesko.ActionItems
import Vesko.App
import Vesko.Design
import Vesko.Notes
import Vesko.Store
import Vesko.Update

// The signed-in window's content: the sidebar beside the selected tab's content. Everything shown
// follows the store. The overlays a flag of the store turns on stand above it in the window's
// overlay host, which also routes Escape.
Item {
    id: root

    required property WorkspaceStore store
    required property OverlayStack overlays
    // The application's updater (the sidebar offers its notice); none in view tests.
    property SoftwareUpdater updater: null

    WorkspaceViewModel {
        id: workspaceModel
        store: root.store
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        WorkspaceSidebar {
            z: 2
            Layout.fillHeight: true
            Layout.preferredWidth: width
            store: root.store
            overlays: root.overlays
            viewModel: workspaceModel
            updater: root.updater
        }

        Item {
            id: content
            objectName: "tabContent"
            z: 1
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                anchors.fill: parent
                color: Theme.paper
            }

            Loader {
                objectName: "notesTab"
                anchors.fill: parent
                active: root.store.workspaceTab === "notes"
                sourceComponent: Item {
                    NotesTopBar {
                        id: notesTopBar
                        objectName: "notesTopBar"
                        width: parent.width
                        store: root.store
                    }
                    NotesWorkspaceView {
                        objectName: "notesWorkspace"
                        anchors.top: notesTopBar.bottom
                        anchors.bottom: parent.bottom
                        width: parent.width
                        store: root.store
                    }
                    ScreenPlaceholder {
                        objectName: "askDrawer"
                        anchors.top: notesTopBar.bottom
                        anchors.bottom: parent.bottom
                        anchors.right: parent.right
                        width: Math.min(420, parent.width / 2)
                        visible: root.store.isAskDrawerOpen
                        title: qsTr("Ask Vesko")
                    }
                }
            }
            Loader {
                objectName: "actionsTab"
                anchors.fill: parent
                active: root.store.workspaceTab === "actions"
                sourceComponent: ActionItemsHubView {
                    store: root.store
                    overlayOpen: root.overlays.coversContent
                }
            }
            Loader {
                objectName: "askTab"
                anchors.fill: parent
                active: root.store.workspaceTab === "ask"
                sourceComponent: ScreenPlaceholder {
                    title: qsTr("Ask Vesko")
                }
            }
        }
    }
}
