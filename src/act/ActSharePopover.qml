import QtQuick
import Vesko.Act
import Vesko.Design

// Sharing an assistant message: this desktop has no share sheet, so the two ways people pass a
// message on are offered at the bubble: its text with the link on the clipboard, or an e-mail.
Item {
    id: root

    required property string text

    signal copyRequested()
    signal mailRequested()

    implicitWidth: 196
    implicitHeight: column.implicitHeight + 12

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.06), radius: 3, x: 0, y: 2 },
                 { color: Theme.shadowTint(0x000000, 0.14), radius: 16, x: 0, y: 12 }]

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.token("actHairline")
        }
    }

    Column {
        id: column
        x: 6
        y: 6
        width: 184

        Repeater {
            model: [
                { title: qsTr("Copy text and link"), icon: "link", mail: false },
                { title: qsTr("Email"), icon: "mail", mail: true }
            ]

            HoverButton {
                id: row
                required property var modelData
                width: column.width
                radius: 8
                Accessible.name: row.modelData.title
                onClicked: row.modelData.mail ? root.mailRequested() : root.copyRequested()

                Rectangle {
                    width: row.width
                    height: 32
                    radius: 8
                    color: row.lit ? Theme.token("actQuietFill") : "transparent"
                    Behavior on color { ActEase {} }

                    Row {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10

                        VeskoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.modelData.icon
                            size: 15
                            lineWidth: 1.8
                            roundCaps: true
                            color: Theme.neutral900
                        }

                        VeskoText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.title
                            font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
                            color: Theme.neutral900
                        }
                    }
                }
            }
        }
    }
}
