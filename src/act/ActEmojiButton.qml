import QtQuick
import Vesko.Act
import Vesko.Design

// One emoji to react with, in the quick pill or the picker; the chosen one is tinted.
HoverButton {
    id: root

    required property string emoji
    property bool selected: false
    property real size: 34
    property real fontSize: 19

    implicitWidth: root.size
    implicitHeight: root.size
    radius: root.size / 2
    Accessible.name: ActReactions.buttonName(root.emoji, root.selected)
    Accessible.checkable: root.selected
    Accessible.checked: root.selected

    Rectangle {
        width: root.size
        height: root.size
        radius: width / 2
        color: root.selected ? Qt.alpha(Theme.token("actAccent"), 0.16)
                             : root.lit ? Theme.token("actQuietFill") : "transparent"
        scale: root.down ? 0.92 : root.lit ? 1.12 : 1

        Behavior on color { ActEase {} }
        Behavior on scale { ActEase {} }

        VeskoText {
            anchors.centerIn: parent
            text: root.emoji
            font.pixelSize: root.fontSize
            Accessible.ignored: true
        }
    }
}
