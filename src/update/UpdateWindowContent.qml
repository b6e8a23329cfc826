import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vesko.Design
import Vesko.Update

// What the update window shows in each phase of the engine's session, and its buttons.
Item {
    id: root

    required property UpdateUserDriver driver

    readonly property int phase: root.driver.phase
    readonly property bool checking: root.phase === UpdateUserDriver.Checking
    readonly property bool upToDate: root.phase === UpdateUserDriver.UpToDate
    readonly property bool found: root.phase === UpdateUserDriver.Found
    readonly property bool downloading: root.phase === UpdateUserDriver.Downloading
    readonly property bool ready: root.phase === UpdateUserDriver.Ready
    readonly property bool failed: root.phase === UpdateUserDriver.Failed

    implicitWidth: 412
    implicitHeight: layout.implicitHeight

    function megabytes(bytes) {
        return (bytes / (1024 * 1024)).toFixed(1)
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 18

        VeskoLogo {
            Layout.alignment: Qt.AlignTop
            size: 56
            cornerRadius: 13
            variant: VeskoLogo.Dark
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8

            VeskoText {
                objectName: "windowHeading"
                Layout.fillWidth: true
                textStyle: VeskoText.DialogTitle
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                text: root.checking ? qsTr("Checking for updates…")
                    : root.upToDate ? qsTr("You’re up to date")
                    : root.found ? qsTr("A new version of Vesko is available")
                    : root.downloading ? qsTr("Downloading Vesko %1…").arg(root.driver.version)
                    : root.ready && root.driver.installable ? qsTr("Ready to install")
                    : root.ready ? qsTr("Vesko %1 is downloaded").arg(root.driver.version)
                    : qsTr("Vesko couldn’t update")
            }

            VeskoText {
                objectName: "windowMessage"
                Layout.fillWidth: true
                textStyle: VeskoText.DialogBody
                wrapMode: Text.Wrap
                visible: text !== ""
                text: root.checking ? ""
                    : root.upToDate ? qsTr("Vesko %1 is the newest version available.").arg(root.driver.currentVersion)
                    : root.found ? qsTr("Vesko %1 is available; you have %2.").arg(root.driver.version).arg(root.driver.currentVersion)
                    : root.downloading ? qsTr("%1 MB of %2 MB").arg(root.megabytes(root.driver.receivedBytes)).arg(root.megabytes(root.driver.totalBytes))
                    : root.ready && root.driver.installable ? qsTr("Vesko %1 is downloaded and verified. It installs when you quit Vesko, or now.").arg(root.driver.version)
                    : root.ready && root.driver.savedArchivePath !== "" ? qsTr("Saved to %1").arg(root.driver.savedArchivePath)
                    : root.ready ? qsTr("Vesko can’t replace itself where it is installed. Save the verified archive and install it the way you installed Vesko.")
                    : root.driver.errorMessage
            }

            RingSpinner {
                objectName: "windowSpinner"
                visible: root.checking
                size: 18
                lineWidth: 2
            }

            Rectangle {
                objectName: "progressTrack"
                Layout.fillWidth: true
                visible: root.downloading
                implicitHeight: 6
                radius: 3
                color: Theme.neutral100
                Accessible.role: Accessible.ProgressBar
                Accessible.name: qsTr("Download progress")

                Rectangle {
                    width: root.driver.totalBytes > 0
                           ? parent.width * Math.min(1, root.driver.receivedBytes / root.driver.totalBytes) : 0
                    height: parent.height
                    radius: 3
                    color: Theme.accent
                }
            }

            ScrollView {
                objectName: "notesScroller"
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                visible: (root.found || root.ready) && root.driver.notes !== ""
                contentWidth: availableWidth
                clip: true

                TextArea {
                    objectName: "releaseNotes"
                    text: root.driver.notes
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    wrapMode: TextEdit.Wrap
                    font: Theme.appFont("Satoshi-Regular", 13)
                    color: Theme.neutral700
                    background: Rectangle {
                        radius: 8
                        color: Theme.surfaceMuted
                        border.width: 1
                        border.color: Theme.border
                    }
                    Accessible.name: qsTr("Release notes")
                }
            }

            Item {
                Layout.fillHeight: true
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8

                VeskoButton {
                    objectName: "windowSecondary"
                    visible: !root.upToDate && !root.failed
                    variant: VeskoButton.Secondary
                    text: root.checking || root.downloading ? qsTr("Cancel")
                        : root.ready && root.driver.installable ? qsTr("Install on Quit")
                        : root.ready ? qsTr("Close") : qsTr("Later")
                    onClicked: {
                        if (root.checking || root.downloading)
                            root.driver.cancel()
                        else
                            root.driver.dismiss()
                    }
                }
                VeskoButton {
                    objectName: "windowPrimary"
                    visible: !root.checking && !root.downloading
                    variant: VeskoButton.Primary
                    loading: root.driver.installing
                    enabled: !root.driver.installing
                    text: root.found ? qsTr("Install Update")
                        : root.ready && root.driver.installable
                          ? (root.driver.installing ? qsTr("Restarting…") : qsTr("Install and Relaunch"))
                        : root.ready ? qsTr("Save to Downloads")
                        : qsTr("OK")
                    onClicked: {
                        if (root.found || (root.ready && root.driver.installable))
                            root.driver.install()
                        else if (root.ready)
                            root.driver.saveArchive()
                        else
                            root.driver.dismiss()
                    }
                }
            }
        }
    }
}
