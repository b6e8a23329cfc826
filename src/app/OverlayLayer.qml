import QtQuick
import Vesko.App
import Vesko.Connections
import Vesko.Design
import Vesko.Notes
import Vesko.Recorder
import Vesko.Sharing
import Vesko.Settings
import Vesko.Store
import Vesko.Templates
import Vesko.Update

// One overlay of the window: loads the view of its layer and puts it where the layer stands
// (filling the window, in the top-right corner, or centred near the bottom). A layer that takes
// the keyboard gets it when it opens and hands it back to where it was when it closes.
FocusScope {
    id: root

    required property OverlayStack overlays
    required property string layerName
    required property string layerKey
    required property int placement
    required property bool takesFocus

    readonly property WorkspaceStore store: root.overlays.store
    readonly property Item view: loader.item

    QtObject {
        id: priv

        property Item focusBefore: null
        readonly property var views: ({
            readyAlert: alertView,
            newNote: newNoteView,
            settings: settingsView,
            share: shareView,
            templateGallery: galleryView,
            deleteNote: deleteView,
            search: searchView,
            webAuth: webAuthView,
            about: aboutView,
            quitConfirm: quitConfirmView,
            toast: toastView
        })
    }

    Loader {
        id: loader

        x: root.placement === OverlayStack.TopTrailing ? root.width - width - 24
           : root.placement === OverlayStack.BottomCentre ? (root.width - width) / 2 : 0
        y: root.placement === OverlayStack.TopTrailing ? 24
           : root.placement === OverlayStack.BottomCentre ? root.height - height - 30 : 0
        width: root.placement === OverlayStack.Fill ? root.width : (item ? item.implicitWidth : 0)
        height: root.placement === OverlayStack.Fill ? root.height : (item ? item.implicitHeight : 0)
        focus: true
        sourceComponent: priv.views[root.layerName] ?? null
        onLoaded: {
            if (root.takesFocus) {
                priv.focusBefore = root.Window.activeFocusItem
                root.forceActiveFocus()
            }
        }
    }

    Component.onDestruction: {
        const before = priv.focusBefore
        if (before && before.visible && before.Window.window)
            before.forceActiveFocus()
    }

    Component {
        id: alertView
        TranscriptionReadyAlertView {
            store: root.store
            noteId: root.layerKey
        }
    }
    Component {
        id: newNoteView
        CreateNoteModal {
            model: CreateNoteModel {
                store: root.store
                meetings: VeskoApp.meetings
            }
        }
    }
    Component {
        id: settingsView
        SettingsModal {
            store: root.store
            covered: root.overlays.count > 0 && root.overlays.isCovered(root.layerName)
            updateAvailable: VeskoApp.updater.hasNotice
            currentVersion: VeskoApp.updater.currentVersion
            currentBuild: VeskoApp.updater.currentBuild
            aboutPage: Component {
                SettingsAboutTab {
                    updater: VeskoApp.updater
                }
            }
            connectorsPage: Component {
                SettingsConnectorsTab {}
            }
        }
    }
    Component {
        id: shareView
        ShareModal {
            model: ShareModalModel {
                store: root.store
            }
        }
    }
    Component {
        id: galleryView
        TemplateGalleryModal {
            model: WorkspaceTemplateGallery {
                store: root.store
            }
        }
    }
    Component {
        id: deleteView
        DeleteNoteDialog {
            store: root.store
        }
    }
    Component {
        id: searchView
        SearchPalette {
            store: root.store
            onClose: root.overlays.close(root.layerName)
        }
    }
    Component {
        id: webAuthView
        WebAuthWaitingSheet {
            sheet: WebAuthSheet
        }
    }
    Component {
        id: aboutView
        AboutPanel {
            onClose: root.overlays.close(root.layerName)
        }
    }
    Component {
        id: quitConfirmView
        QuitConfirmDialog {
            onCancel: root.overlays.close(root.layerName)
        }
    }
    Component {
        id: toastView
        ToastView {
            text: root.store ? root.store.toastText : ""
            markedError: root.store ? root.store.toastIsError : false
            onDismiss: root.overlays.close(root.layerName)
        }
    }
}
