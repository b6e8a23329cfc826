import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Design

// Every reaction by category, 306 × 340, scrolling inside its frame.
Item {
    id: root

    property string current: ""

    signal pick(string emoji)

    implicitWidth: 306
    implicitHeight: 340

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.06), radius: 3, x: 0, y: 2 },
                 { color: Theme.shadowTint(0x000000, 0.16), radius: 20, x: 0, y: 14 }]

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.token("actHairline")
        }
    }

    ScrollView {
        objectName: "emojiScroll"
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        Column {
            x: 9
            topPadding: 9
            bottomPadding: 9
            spacing: 10

            Repeater {
                model: ActReactions.categories

                Column {
                    id: section
                    required property var modelData
                    spacing: 4

                    VeskoText {
                        leftPadding: 4
                        text: section.modelData.title
                        font: Theme.variableFont("Inter-Regular", 11.5, 600, 14)
                        color: Theme.token("actSecondary")
                    }

                    Grid {
                        columns: 8
                        columnSpacing: 2
                        rowSpacing: 2

                        Repeater {
                            model: section.modelData.emoji

                            ActEmojiButton {
                                required property string modelData
                                emoji: modelData
                                fontSize: 20
                                selected: root.current === modelData
                                onClicked: root.pick(modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
