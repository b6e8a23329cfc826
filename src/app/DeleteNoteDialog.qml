import QtQuick
import Vesko.App
import Vesko.Design
import Vesko.Store

// Confirms the deletion of the note that was selected when the dialog opened, on a dimmed
// backdrop. A click outside closes it, except while the deletion runs.
ModalBackdrop {
    id: root

    required property WorkspaceStore store

    readonly property DeleteNoteDialogModel model: dialogModel

    tint: Theme.overlayTint(0x000000, 0.35)
    blur: 2
    padding: 20
    onDismiss: dialogModel.dismiss()

    DeleteNoteDialogModel {
        id: dialogModel
        store: root.store
    }

    ConfirmDialog {
        objectName: "deleteNoteDialog"
        title: qsTr("Delete note?")
        message: qsTr("This will permanently remove the note, transcript, and audio recording. This action cannot be undone.")
        confirmTitle: dialogModel.confirmTitle
        isBusy: dialogModel.isBusy
        onCancel: dialogModel.cancel()
        onConfirm: dialogModel.confirm()
    }
}
