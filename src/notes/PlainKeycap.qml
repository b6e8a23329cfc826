import QtQuick
import Vesko.Design

// A keyboard key's label in plain text: the key's text on a small framed tile.
Item {
    id: root

    required property string text
    property font font: Theme.appFont("Satoshi-Medium", 11)
    property color foreground: Theme.neutral500
    property color background: Theme.surface
    property color border: Theme.neutral300
    property real horizontalPadding: 5
    property real verticalPadding: 1
    // Drop shadows of the key, as ShadowStack layers; none by default.
    property var shadowLayers: []

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    Accessible.ignored: true

    ShadowStack {
        anchors.fill: parent
        layers: root.shadowLayers

        Rectangle {
            width: root.width
            height: root.height
            radius: 4
            color: root.background
            border.width: 1
            border.color: root.border
        }
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: root.foreground
    }
}
