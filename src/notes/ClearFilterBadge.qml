import QtQuick
import Vesko.Design

// The round "✕" on the active date filter that sets it back to all dates.
HoverButton {
    id: root

    signal clear

    width: 16
    height: 16
    activeFocusOnTab: true
    action: () => root.clear()
    Accessible.name: qsTr("Clear date filter")
    Keys.onSpacePressed: root.clear()
    Keys.onReturnPressed: root.clear()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, root.hovered ? 0.25 : 0.15)
    }
    Text {
        anchors.centerIn: parent
        text: "\u2715"
        textFormat: Text.PlainText
        font: Theme.systemFont(10, 400)
        color: Theme.accent
        Accessible.ignored: true
    }
    HoverHelp {
        helpText: qsTr("Clear date filter")
        shown: root.hovered
    }
}
