import QtQuick
import QtQuick.Layouts
import Vesko.ActionItems
import Vesko.App
import Vesko.Ask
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
        objectName: "workspaceModel"
        store: root.store
        overlays: root.overlays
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

            // The tabs lie on the view's own paper: one more layer of it here would cost a fill
            // of most of the window on every frame, for the same pixels.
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
                    // The Ask drawer over the notes at their trailing edge; it slides in and
                    // out, and stays loaded while it slides out.
                    Loader {
                        objectName: "askDrawer"
                        anchors.top: notesTopBar.bottom
                        anchors.bottom: parent.bottom
                        anchors.right: parent.right
                        anchors.rightMargin: root.store.isAskDrawerOpen ? 0 : -width
                        width: 359
                        active: root.store.isAskDrawerOpen || anchors.rightMargin > -width
                        visible: active
                        sourceComponent: AskVeskoDrawer {
                            store: root.store
                        }

                        Behavior on anchors.rightMargin {
                            NumberAnimation {
                                duration: Theme.motion(200)
                                easing.type: Easing.Bezier
                                easing.bezierCurve: Theme.entranceCurve
                            }
                        }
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
                sourceComponent: AskVeskoTabView {
                    store: root.store
                }
            }
        }
    }
}
