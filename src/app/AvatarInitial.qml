import QtQuick
import Vesko.Design

// A coloured disc with one letter: the avatar of a user without a usable picture.
Item {
    id: root

    enum Style {
        Blue,
        Rose,
        Ink,
        Warm
    }

    property string text
    property real size: 28
    property real fontSize: 12
    property int style: AvatarInitial.Blue

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    // One soft ring of shadow below the disc.
    Rectangle {
        y: 1
        width: root.size
        height: root.size
        radius: root.size / 2
        color: Theme.shadowTint(0x000000, 0.1)
        opacity: root.style === AvatarInitial.Rose ? 0.9 : 0.6
    }

    Rectangle {
        id: disc
        width: root.size
        height: root.size
        radius: root.size / 2
        color: root.style === AvatarInitial.Ink ? Theme.ink : Theme.fillSelected
    }
    Rectangle {
        objectName: "blueDisc"
        visible: root.style === AvatarInitial.Blue
        anchors.fill: disc
        radius: root.size / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.blueStatic }
            GradientStop { position: 1; color: Theme.avatarBlueDeep }
        }
    }
    Rectangle {
        objectName: "roseDisc"
        visible: root.style === AvatarInitial.Rose
        anchors.fill: disc
        radius: root.size / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.avatarRose }
            GradientStop { position: 1; color: Theme.avatarRoseDeep }
        }
    }

    // The highlight ring of the blue disc.
    Rectangle {
        visible: root.style === AvatarInitial.Blue
        anchors.fill: disc
        radius: root.size / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.avatarHighlight
        opacity: 0.6
    }

    VeskoText {
        objectName: "initialLetter"
        anchors.centerIn: parent
        text: root.text
        color: root.style === AvatarInitial.Ink ? Theme.onInk
             : root.style === AvatarInitial.Warm ? Theme.neutral600 : Theme.white
        font: root.style === AvatarInitial.Rose ? Theme.systemFont(root.fontSize, Theme.fontWeight(700))
                                               : Theme.variableFont("Inter-Regular", root.fontSize, 600,
                                                                    Math.min(32, Math.max(14, root.fontSize)))
        Accessible.ignored: true
    }
}
