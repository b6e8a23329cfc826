import QtQuick
import Vesko.Act
import Vesko.Design

// "3 new messages": the assistant wrote below what the user is reading.
HoverButton {
    id: root

    required property int count

    radius: height / 2
    Accessible.name: ActScreen.newMessagesText(root.count)

    ShadowStack {
        width: pill.width
        height: pill.height
        layers: [{ color: Theme.shadowTint(0x000000, 0.1), radius: 8, x: 0, y: 4 }]

        Rectangle {
            id: pill
            width: row.implicitWidth + 32
            height: row.implicitHeight + 18
            radius: height / 2
            color: Theme.surface

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Qt.alpha(Theme.token("actAccent"), 0.16)
            }

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 6

                VeskoText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ActScreen.newMessagesText(root.count)
                    font: Theme.variableFont("Inter-Regular", 14, 600, 14)
                    color: Theme.neutral900
                }

                VeskoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevronDown"
                    size: 15
                    lineWidth: 2.2
                    roundCaps: true
                    color: Theme.neutral900
                }
            }
        }
    }
}
