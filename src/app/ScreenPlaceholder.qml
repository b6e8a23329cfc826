import QtQuick
import Vesko.Design

// A plain stand-in for a tab or pane that a later version brings: its card in the middle.
Item {
    id: root

    required property string title

    PlaceholderCard {
        anchors.centerIn: parent
        title: root.title
    }
}
