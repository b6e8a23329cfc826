import QtQuick
import Vesko.Design
import Vesko.Transcript

// The floating menu of playback speeds under the speed control: a header and one row per speed,
// the speed in use ticked. Choosing a row sets the player's speed and closes the menu.
Item {
    id: root

    required property AudioWavePlayerModel bar

    implicitWidth: Math.max(125, column.implicitWidth + 10)
    implicitHeight: column.implicitHeight + 10
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Playback speed")

    ShadowStack {
        anchors.fill: parent
        layers: [
            { color: Theme.shadowTint(0x000000, 0.12), radius: 12.5, x: 0, y: 10 },
            { color: Theme.shadowTint(0x000000, 0.04), radius: 0.5, x: 0, y: 0 }
        ]

        Rectangle {
            width: root.width
            height: root.height
            radius: 11
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.fillMuted
        }
    }

    Column {
        id: column
        x: 5
        y: 5
        width: root.width - 10
        spacing: 1.5

        Item {
            width: column.width
            implicitWidth: header.implicitWidth + 16
            height: header.implicitHeight + 9 + 2

            Text {
                id: header
                objectName: "speedHeader"
                x: 8
                y: 4
                text: qsTr("PLAYBACK SPEED")
                textFormat: Text.PlainText
                color: Theme.neutral400
                font: {
                    const f = Theme.appFont("Satoshi-Bold", 10);
                    f.letterSpacing = 0.4;
                    return f;
                }
            }

            Rectangle {
                y: header.y + header.implicitHeight + 4
                width: parent.width
                height: 1
                color: Theme.neutral100
            }
        }

        Repeater {
            model: root.bar.speeds

            SpeedMenuRow {
                required property real modelData

                objectName: "speedRow_" + modelData
                width: column.width
                rate: modelData
                rateText: root.bar.labelFor(modelData)
                isSelected: modelData === root.bar.speed
                onClicked: root.bar.selectSpeed(modelData)
            }
        }
    }

    ModalEntrance {
        target: root
        duration: 0.12
        scale: 0.96
        offsetY: -4
    }
}
