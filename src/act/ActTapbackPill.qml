import QtQuick
import Vesko.Act
import Vesko.Design

// The six quick reactions and "More reactions", 262 × 46, over a clicked bubble.
Item {
    id: root

    property string current: ""

    signal pick(string emoji)
    signal more()

    implicitWidth: 262
    implicitHeight: 46

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.06), radius: 3, x: 0, y: 2 },
                 { color: Theme.shadowTint(0x000000, 0.14), radius: 16, x: 0, y: 12 }]

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.token("actHairline")
        }
    }

    Row {
        objectName: "quickReactions"
        x: 6
        y: 6
        spacing: 2

        Repeater {
            model: ActReactions.quickSet

            ActEmojiButton {
                required property string modelData
                emoji: modelData
                selected: root.current === modelData
                onClicked: root.pick(modelData)
            }
        }

        HoverButton {
            id: moreButton
            objectName: "moreReactions"
            implicitWidth: 34
            implicitHeight: 34
            radius: 17
            tooltipTitle: qsTr("More reactions")
            Accessible.name: qsTr("More reactions")
            onClicked: root.more()

            Rectangle {
                width: 34
                height: 34
                radius: 17
                color: moreButton.lit ? Theme.token("actQuietFill") : "transparent"
                Behavior on color { ActEase {} }

                VeskoIcon {
                    anchors.centerIn: parent
                    name: "smile"
                    size: 18
                    lineWidth: 1.8
                    roundCaps: true
                    color: moreButton.lit ? Theme.neutral900 : Theme.token("actSecondary")
                    Behavior on color { ActEase {} }
                }
            }
        }
    }
}
