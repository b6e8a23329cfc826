import QtQuick
import QtQuick.Controls
import Vesko.App
import Vesko.Design

// "About Vesko": the name, version and copyright of this build.
Popup {
    id: root

    modal: true
    padding: 24
    background: Rectangle {
        radius: 14
        color: Theme.dynamicHexColor(0xFFFFFF, 0x1A1A19, 1)
        border.width: 1
        border.color: Theme.borderTint(0x000000, 0.06)
    }

    contentItem: Column {
        spacing: 10

        VeskoLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 56
            variant: VeskoLogo.MatchesAppearance
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Vesko"
            font: Theme.appFont("Satoshi-Bold", 18)
            color: Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Version %1").arg(VeskoApp.version)
            font: Theme.appFont("Satoshi-Regular", 13)
            color: Theme.dynamicHexColor(0x52525B, 0x9D9D98, 1)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: VeskoApp.copyright
            font: Theme.appFont("Satoshi-Regular", 12)
            color: Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
        }
    }
}
