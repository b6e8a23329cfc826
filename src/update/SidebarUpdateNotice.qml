import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Update

// The expanded sidebar's update card, while the updater has a notice: "Update available", the
// version, a close button, and "Download & install" or "Restart to update". After the restart
// was chosen the button shows "Restarting…" and ignores clicks, until the updater reports that
// the install failed: then it offers itself again.
Rectangle {
    id: root

    required property SoftwareUpdater updater
    property bool isInstalling: false

    readonly property bool ready: root.updater.noticeReadyToInstall
    readonly property string version: root.updater.noticeVersion

    visible: root.updater.hasNotice
    implicitWidth: 238
    implicitHeight: root.visible ? column.implicitHeight + 28 : 0
    radius: 12
    color: Theme.surfaceMuted
    border.width: 1
    border.color: Theme.border

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Update available")

    function install() {
        if (root.isInstalling)
            return
        if (root.ready)
            root.isInstalling = true
        root.updater.installUpdate()
    }

    Connections {
        target: root.updater
        function onInstallFailed() {
            root.isInstalling = false
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 11

            UpdateGlyph {
                Layout.alignment: Qt.AlignTop
                size: 30
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 1

                VeskoText {
                    objectName: "noticeTitle"
                    Layout.fillWidth: true
                    text: qsTr("Update available")
                    font: {
                        const face = Theme.variableFont("Inter-Regular", 13, 600, 14)
                        face.letterSpacing = -0.13
                        return face
                    }
                    color: Theme.ink
                }
                VeskoText {
                    objectName: "noticeSubtitle"
                    Layout.fillWidth: true
                    text: qsTr("Install Vesko %1").arg(root.version)
                    font: Theme.variableFont("Inter-Regular", 12, 400, 14)
                    color: Theme.neutral500
                    elide: Text.ElideRight
                }
            }

            DismissNoticeButton {
                objectName: "dismissNotice"
                Layout.alignment: Qt.AlignTop
                onClicked: root.updater.dismissNotice()
            }
        }

        HoverButton {
            id: installButton
            objectName: "noticeInstall"
            Layout.fillWidth: true
            implicitWidth: 0
            implicitHeight: 31
            radius: 8
            opacity: installButton.down ? 0.9 : 1
            Accessible.name: root.ready ? qsTr("Restart Vesko to install version %1").arg(root.version)
                                        : qsTr("Download and install Vesko %1").arg(root.version)
            Accessible.description: root.isInstalling ? qsTr("Restarting…") : ""
            onClicked: root.install()

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: installButton.lit ? Theme.inkSoft : Theme.ink

                Behavior on color {
                    ColorAnimation {
                        duration: Theme.quickEaseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }

                Row {
                    anchors.centerIn: parent
                    spacing: 7

                    RingSpinner {
                        objectName: "installSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.isInstalling
                        size: 11
                        lineWidth: 1.5
                        track: Qt.alpha(Theme.onInk, 0.25)
                        arc: Theme.onInk
                        period: 0.7
                        Accessible.ignored: true
                    }
                    VeskoIcon {
                        objectName: "installIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.isInstalling
                        name: root.ready ? "rotateCcw" : "download"
                        size: 13
                        lineWidth: 2
                        roundCaps: true
                        color: Theme.onInk
                    }
                    VeskoText {
                        objectName: "installLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.isInstalling ? qsTr("Restarting…")
                            : root.ready ? qsTr("Restart to update") : qsTr("Download & install")
                        font: {
                            const face = Theme.variableFont("Inter-Regular", 12.5, 600, 14)
                            face.letterSpacing = -0.1
                            return face
                        }
                        color: Theme.onInk
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
