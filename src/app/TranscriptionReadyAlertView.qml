import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Store

// "Transcription ready": names the processed note and offers to open it. It goes by itself after
// seven seconds; resting the pointer on it pauses the countdown, and the bar along its bottom
// shows what is left.
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId

    readonly property ReadyAlertCountdown countdown: countdown

    implicitWidth: 340
    implicitHeight: row.implicitHeight + 32
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.AlertMessage
    Accessible.name: qsTr("Transcription ready")
    Accessible.description: countdown.title

    ReadyAlertCountdown {
        id: countdown
        store: root.store
        noteId: root.noteId
        hovered: hover.hovered
    }

    HoverHandler {
        id: hover
    }

    ModalEntrance {
        target: card
        duration: 0.36
        scale: 0.98
        offsetY: -14
    }

    Item {
        id: card
        anchors.fill: parent

        Rectangle {
            x: 0
            y: 20
            width: parent.width
            height: parent.height
            radius: 16
            color: Theme.shadowTint(0x18181B, 0.06)
        }
        Rectangle {
            id: surface
            anchors.fill: parent
            radius: 16
            clip: true
            color: Theme.surfaceFrosted
            border.width: 1
            border.color: Theme.toastEdge

            // The countdown bar.
            Rectangle {
                objectName: "countdownBar"
                x: 0
                y: parent.height - 3
                width: parent.width * countdown.fraction
                height: 3
                color: Theme.neutral900
            }
        }

        RowLayout {
            id: row
            x: 15
            y: 15
            width: parent.width - 15 - 40
            spacing: 12

            VeskoIcon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 3
                name: "check"
                size: 14
                lineWidth: 2.2
                roundCaps: true
                color: Theme.neutral900
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                VeskoText {
                    text: qsTr("Transcription ready")
                    textStyle: VeskoText.AlertTitle
                    Accessible.ignored: true
                }
                VeskoText {
                    objectName: "alertTitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 3
                    text: countdown.title
                    textStyle: VeskoText.AlertBody
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Row {
                    Layout.topMargin: 12
                    spacing: 6

                    VeskoButton {
                        objectName: "openNoteButton"
                        variant: VeskoButton.Primary
                        text: qsTr("Open note")
                        leftPadding: 14
                        topPadding: 6
                        pressOffset: 0.5
                        onClicked: countdown.openNote()
                    }
                    VeskoButton {
                        objectName: "dismissAlertButton"
                        variant: VeskoButton.Quiet
                        text: qsTr("Dismiss")
                        leftPadding: 10
                        topPadding: 6
                        onClicked: countdown.dismiss()
                    }
                }
            }
        }

        VeskoButton {
            objectName: "closeAlertButton"
            x: parent.width - 10 - width
            y: 10
            width: 22
            height: 22
            variant: VeskoButton.Icon
            iconName: "x"
            iconSize: 14
            iconLineWidth: 2.2
            ink: Theme.neutral400
            Accessible.name: qsTr("Dismiss notification")
            onClicked: countdown.dismiss()
        }
    }
}
