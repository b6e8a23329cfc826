import QtQuick
import Vesko.Design
import Vesko.Transcript
import Vesko.Store

// The compact audio bar of a note: back 15 s, play/pause, forward 15 s, the timeline with its
// waveform strip, and the speed control, in one capsule. It plays nothing itself: every action is
// a call on the note's player, and everything it shows comes from the player's state.
Item {
    id: root

    required property NoteAudioPlayer player
    required property var waveform

    readonly property alias bar: barModel

    implicitWidth: capsule.width
    implicitHeight: capsule.height
    z: 20

    AudioWavePlayerModel {
        id: barModel
        player: root.player
        waveform: root.waveform
    }

    ShadowStack {
        width: capsule.width
        height: capsule.height
        layers: [
            { color: Theme.shadowTint(0x000000, 0.04), radius: 8, x: 0, y: 4 },
            { color: Theme.shadowTint(0x000000, 0.02), radius: 1.5, x: 0, y: 1 }
        ]

        Rectangle {
            width: capsule.width
            height: capsule.height
            radius: height / 2
            color: Theme.surfaceRaised
        }
    }

    Rectangle {
        id: capsule
        objectName: "playerCapsule"
        width: content.implicitWidth + 6 + 7
        height: content.implicitHeight + 10
        radius: height / 2
        color: Theme.token("clear")
        border.width: 1
        border.color: Theme.borderTint(0x000000, 0.08)

        Row {
            id: content
            x: 6
            y: 5
            spacing: 10

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                PlayerSkipButton {
                    objectName: "skipBack"
                    anchors.verticalCenter: parent.verticalCenter
                    seconds: -15
                    name: barModel.skipLabels[0]
                    onClicked: barModel.skip(-15)
                }

                PlayPauseButton {
                    objectName: "playPause"
                    anchors.verticalCenter: parent.verticalCenter
                    isPlaying: barModel.isPlaying
                    isBuffering: barModel.isBuffering
                    accessibleName: barModel.playAccessibleName
                    helpText: barModel.playToolTip
                    onClicked: barModel.togglePlayback()
                }

                PlayerSkipButton {
                    objectName: "skipForward"
                    anchors.verticalCenter: parent.verticalCenter
                    seconds: 15
                    name: barModel.skipLabels[1]
                    onClicked: barModel.skip(15)
                }
            }

            PlayerTimeline {
                objectName: "timeline"
                anchors.verticalCenter: parent.verticalCenter
                player: root.player
                bars: barModel.bars
                duration: root.player ? root.player.duration : 0
            }

            PlayerSeparator {
                anchors.verticalCenter: parent.verticalCenter
            }

            PlayerSpeedButton {
                objectName: "speedControl"
                anchors.verticalCenter: parent.verticalCenter
                bar: barModel
            }
        }
    }
}
