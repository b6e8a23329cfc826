import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Update

// The About page's card: the logo, "Vesko for Linux", the version (its build in a tooltip), the
// updater's status line and the action that fits it.
Rectangle {
    id: root

    required property SoftwareUpdater updater

    implicitWidth: row.implicitWidth + 48
    implicitHeight: row.implicitHeight + 44
    radius: 16
    color: Theme.surfaceMuted
    border.width: 1
    border.color: Theme.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 22
        anchors.bottomMargin: 22
        spacing: 18

        ShadowStack {
            Layout.alignment: Qt.AlignVCenter
            cornerRadius: 15
            layers: [
                { color: Theme.shadowTint(0x000000, 0.1), radius: 12, x: 0, y: 6 },
                { color: Theme.shadowTint(0x000000, 0.06), radius: 1.5, x: 0, y: 1 }
            ]

            VeskoLogo {
                size: 64
                cornerRadius: 15
                variant: VeskoLogo.Dark
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 3

            VeskoText {
                objectName: "productName"
                Layout.fillWidth: true
                text: "Vesko for Linux"
                font: {
                    const face = Theme.appFont("Satoshi-Bold", 21)
                    face.letterSpacing = -0.42
                    return face
                }
                color: Theme.neutral900
                Accessible.role: Accessible.Heading
            }

            TabularDigitsText {
                objectName: "versionText"
                text: qsTr("Version %1").arg(root.updater.currentVersion)
                selectable: true
                font: Theme.appFont("Satoshi-Medium", 13)
                color: Theme.neutral500
                Accessible.description: qsTr("Build %1").arg(root.updater.currentBuild)

                SideTooltipModifier {
                    objectName: "buildTooltip"
                    title: qsTr("Build %1").arg(root.updater.currentBuild)
                }
            }

            UpdateStatusLine {
                Layout.topMargin: 9
                Layout.fillWidth: true
                updater: root.updater
            }
        }

        UpdateActionButton {
            Layout.alignment: Qt.AlignVCenter
            updater: root.updater
        }
    }
}
