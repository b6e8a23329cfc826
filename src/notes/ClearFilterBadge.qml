import QtQuick
import Vesko.Design

// The round "✕" on the active date filter that sets it back to all dates.
HoverButton {
    id: root

    signal clear

    width: 16
    height: 16
    activeFocusOnTab: true
    onClicked: root.clear()
    Accessible.name: qsTr("Clear date filter")
    Keys.onSpacePressed: root.clear()
    Keys.onReturnPressed: root.clear()

    // 1 under the pointer, 0 away from it, eased on the quick curve.
    property real hoverLevel: root.hovered ? 1 : 0

    Behavior on hoverLevel {
        NumberAnimation {
            duration: Theme.quickEaseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.alpha(Theme.accent, 0.15 + 0.1 * root.hoverLevel)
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
