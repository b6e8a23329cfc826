import QtQuick
import Vesko.App
import Vesko.Design

// "About Vesko": the name, version and copyright of this build, on a dimmed backdrop. A click
// beside the card or Escape (through the overlay stack) closes it.
ModalBackdrop {
    id: root

    signal close

    // A light veil: About is a note on the side, not a task that stops the window.
    tint: Theme.overlayTint(0x000000, 0.07)
    padding: 20
    onDismiss: root.close()

    FocusScope {
        objectName: "aboutCard"
        focus: true
        implicitWidth: column.implicitWidth + 48
        implicitHeight: column.implicitHeight + 48
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("About Vesko")

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.surface
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.06)
        }

        Column {
            id: column
            x: 24
            y: 24
            spacing: 10

            VeskoLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 56
                variant: VeskoLogo.MatchesAppearance
            }
            VeskoText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Vesko"
                textStyle: VeskoText.AboutTitle
                Accessible.role: Accessible.Heading
            }
            VeskoText {
                objectName: "aboutVersion"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Version %1").arg(AboutInfo.version)
                textStyle: VeskoText.AboutVersion
            }
            VeskoText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: AboutInfo.copyright
                textStyle: VeskoText.AboutNote
            }
        }
    }
}
