import QtQuick
import Vesko.Design

// The label of a keyboard key, such as the shortcut hints of a palette.
Item {
    id: root

    property string text
    property font font: Theme.appFont("Satoshi-Medium", 11)
    property color foreground: Theme.neutral500
    property color background: Theme.neutral100
    property color border: Theme.neutral200
    property real horizontalPadding: 5
    property real verticalPadding: 2
    property real minimumWidth: 0

    implicitWidth: Math.max(minimumWidth, label.implicitWidth + 2 * horizontalPadding)
    implicitHeight: label.implicitHeight + 2 * verticalPadding

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: root.background
        border.width: 1
        border.color: root.border
    }

    VeskoText {
        id: label
        objectName: "keycapLabel"
        anchors.centerIn: parent
        text: root.text
        font: root.font
        color: root.foreground
    }
}
