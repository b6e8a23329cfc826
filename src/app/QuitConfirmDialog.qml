import QtQuick
import Vesko.App
import Vesko.Design

// Asks before a quit that would cut an upload short. The upload is kept and goes again at the
// next start, so quitting loses nothing; staying lets it finish now.
ModalBackdrop {
    id: root

    signal cancel

    tint: Theme.overlayTint(0x000000, 0.35)
    blur: 2
    padding: 20
    onDismiss: root.cancel()

    ConfirmDialog {
        objectName: "quitConfirmDialog"
        title: qsTr("Quit while uploading?")
        message: qsTr("Vesko is still uploading audio. If you quit now, the upload starts again the next time you open Vesko.")
        confirmTitle: qsTr("Quit")
        onCancel: root.cancel()
        onConfirm: VeskoApp.quitAnyway()
    }
}
