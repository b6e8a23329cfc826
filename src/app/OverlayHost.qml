pragma ComponentBehavior: Bound
import QtQuick
import Vesko.App
import Vesko.Design

// Every overlay of the window, one layer each, stacked bottom to top in the order the overlay
// stack keeps; the stack's rows decide which stand. Escape goes to the stack, which closes the
// topmost overlay that takes it. Lies over the window's content and takes no input of its own.
Item {
    id: root

    required property OverlayStack overlays

    KeyMonitor {
        handler: event => root.overlays.handleKey(event.key)
    }

    Repeater {
        model: root.overlays

        delegate: OverlayLayer {
            overlays: root.overlays
            width: root.width
            height: root.height
        }
    }
}
