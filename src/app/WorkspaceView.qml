import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// The signed-in window: the sidebar beside the selected tab's content, and above them every
// overlay a flag of the store turns on, bottom to top: ready alert, new-note modal, settings,
// share modal, template gallery, delete-note dialog, search palette, toast. Everything shown
// follows the store; Escape closes the search palette, else the delete dialog, else the gallery.
Item {
    id: root

    required property WorkspaceStore store

    readonly property color workspaceBackground: Theme.dynamicHexColor(0xF7F6F2, 0x111110, 1)

    WorkspaceViewModel {
        id: viewModel
        store: root.store
    }

    KeyMonitor {
        handler: event => viewModel.handleKey(event.key)
    }

    // Layer 1: the main row.
    Rectangle {
        anchors.fill: parent
        color: root.workspaceBackground
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        WorkspaceSidebar {
            z: 2
            Layout.fillHeight: true
            Layout.preferredWidth: width
            store: root.store
            viewModel: viewModel
        }

        Item {
            id: content
            objectName: "tabContent"
            z: 1
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                anchors.fill: parent
                color: root.workspaceBackground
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
                        anchors.fill: undefined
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
                sourceComponent: ScreenPlaceholder {
                    title: qsTr("Action Items")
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

    // Layer 2: the transcription-ready alert, one card per note (another note's alert is a new
    // card whose countdown starts again).
    Repeater {
        model: viewModel.hasReadyAlert ? [viewModel.readyAlertNoteId] : []

        TranscriptionReadyAlertView {
            required property string modelData
            x: root.width - width - 24
            y: 24
            store: root.store
            noteId: modelData
            title: viewModel.readyAlertTitle
        }
    }

    // Layers 3 to 6: the screens of later versions.
    Loader {
        objectName: "createOverlay"
        anchors.fill: parent
        active: root.store.isCreateOpen
        sourceComponent: ScreenPlaceholder {
            modal: true
            title: qsTr("New Note")
            onClose: root.store.isCreateOpen = false
        }
    }
    Loader {
        objectName: "settingsOverlay"
        anchors.fill: parent
        active: root.store.isSettingsOpen
        sourceComponent: ScreenPlaceholder {
            modal: true
            title: qsTr("Settings")
            onClose: root.store.isSettingsOpen = false
        }
    }
    Loader {
        objectName: "shareOverlay"
        anchors.fill: parent
        active: viewModel.showsShareModal
        sourceComponent: ScreenPlaceholder {
            modal: true
            title: qsTr("Share")
            onClose: root.store.isShareOpen = false
        }
    }
    Loader {
        objectName: "galleryOverlay"
        anchors.fill: parent
        active: viewModel.showsTemplateGallery
        sourceComponent: ScreenPlaceholder {
            modal: true
            title: qsTr("Templates")
            onClose: viewModel.closeTemplateGallery()
        }
    }

    // Layer 7: the delete-note dialog.
    Loader {
        objectName: "deleteOverlay"
        anchors.fill: parent
        active: root.store.isDeleteConfirmOpen
        sourceComponent: DeleteNoteDialog {
            store: root.store
        }
    }

    // Layer 8: the search palette.
    Loader {
        objectName: "searchOverlay"
        anchors.fill: parent
        active: root.store.isSearchOpen
        sourceComponent: SearchPalette {
            store: root.store
            onClose: root.store.isSearchOpen = false
        }
    }

    // Layer 9: the toast, near the bottom edge; a new toast is a new card.
    Repeater {
        model: viewModel.toastId !== "" ? [viewModel.toastId] : []

        ToastView {
            required property string modelData
            x: (root.width - width) / 2
            y: root.height - height - 30
            text: root.store.toastText
            markedError: root.store.toastIsError
            onDismiss: viewModel.dismissToast()
        }
    }
}
