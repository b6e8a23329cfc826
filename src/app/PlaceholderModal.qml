import QtQuick
import Vesko.Design

// A stand-in for a modal screen that a later version brings, on a dimmed backdrop over the
// whole window. It closes by its button, a click outside, or Escape (which the overlay stack
// turns into closing its layer).
ModalBackdrop {
    id: root

    required property string title

    signal close

    tint: Theme.overlayTint(0x000000, 0.35)
    padding: 20
    onDismiss: root.close()

    PlaceholderCard {
        focus: true
        title: root.title
        closable: true
        onClose: root.close()
    }
}
