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

        ShadowStack {
            anchors.fill: parent
            layers: [
                { color: Theme.shadowTint(0x18181B, 0.03), radius: 0.5, x: 0, y: 1 },
                { color: Theme.shadowTint(0x18181B, 0.2), radius: 24, x: 0, y: 20 }
            ]

            Rectangle {
                id: surface
                width: card.width
                height: card.height
                radius: 16
                color: Theme.surfaceFrosted
            }
        }

        // The countdown bar, cut to the card's rounded corners: the bottom of a card-sized
        // rounded rectangle, seen through a window as wide as the time left.
        Item {
            objectName: "countdownBar"
            x: 0
            y: card.height - 3
            width: card.width * countdown.fraction
            height: 3
            clip: true

            Rectangle {
                y: 3 - card.height
                width: card.width
                height: card.height
                radius: 16
                color: Theme.neutral900
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: Theme.toastEdge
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
                        tracking: -0.125
                        leftPadding: 14
                        topPadding: 6
                        pressOffset: 0.5
                        onClicked: countdown.openNote()
                    }
                    VeskoButton {
                        objectName: "dismissAlertButton"
                        variant: VeskoButton.Quiet
                        text: qsTr("Dismiss")
                        tracking: -0.125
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
