import QtQuick
import Vesko.Design

// The window's own colour behind everything; it takes no clicks.
Rectangle {
    color: Theme.windowBackground
}
