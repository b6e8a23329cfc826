import QtQuick
import Vesko.Design

// The emoji a bubble or an attachment stack wears at its top corner, 30 × 30.
Item {
    id: root

    required property string emoji

    implicitWidth: 30
    implicitHeight: 30
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Reaction ") + root.emoji

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.08), radius: 2, x: 0, y: 1 }]

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.surface

            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: width / 2
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.token("actHairline")

                VeskoText {
                    anchors.centerIn: parent
                    text: root.emoji
                    font.pixelSize: 13
                    Accessible.ignored: true
                }
            }
        }
    }
}
