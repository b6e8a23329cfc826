import QtQuick
import Vesko.Design

// A coloured disc with one letter: the avatar of a user without a usable picture.
// `style`: "blue", "rose", "ink" or "warm".
Item {
    id: root

    property string text
    property real size: 28
    property real fontSize: 12
    property string style: "blue"

    implicitWidth: root.size
    implicitHeight: root.size

    // One soft ring of shadow below the disc.
    Rectangle {
        y: 1
        width: root.size
        height: root.size
        radius: root.size / 2
        color: Theme.shadowTint(0x000000, 0.1)
        opacity: root.style === "rose" ? 0.9 : 0.6
    }

    Rectangle {
        id: disc
        width: root.size
        height: root.size
        radius: root.size / 2
        color: root.style === "ink" ? Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
                                    : Theme.dynamicHexColor(0xE4E2DB, 0x2C2B29, 1)
    }
    Rectangle {
        objectName: "blueDisc"
        visible: root.style === "blue"
        anchors.fill: disc
        radius: root.size / 2
        gradient: Gradient {
            GradientStop { position: 0; color: "#3B82F6" }
            GradientStop { position: 1; color: "#1D4ED8" }
        }
    }
    Rectangle {
        objectName: "roseDisc"
        visible: root.style === "rose"
        anchors.fill: disc
        radius: root.size / 2
        gradient: Gradient {
            GradientStop { position: 0; color: "#F43F5E" }
            GradientStop { position: 1; color: "#E11D48" }
        }
    }

    // The highlight ring of the blue disc.
    Rectangle {
        visible: root.style === "blue"
        anchors.fill: disc
        radius: root.size / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.25)
        opacity: 0.6
    }

    Text {
        anchors.centerIn: parent
        text: root.text
        color: root.style === "ink" ? Theme.dynamicHexColor(0xFFFFFF, 0x111110, 1)
             : root.style === "warm" ? Theme.dynamicHexColor(0x52525B, 0x9D9D98, 1) : "#FFFFFF"
        font: root.style === "rose" ? Theme.systemFont(root.fontSize, Theme.fontWeight(700))
                                    : Theme.variableFont("Inter-Regular", root.fontSize, 600,
                                                         Math.min(32, Math.max(14, root.fontSize)))
    }
}
