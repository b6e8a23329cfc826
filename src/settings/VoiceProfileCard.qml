import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The voice-profile card: the microphone badge, the voiceprint's title, status and details, and
// the buttons to add, recalibrate or remove it; below, the recording panel (consent, the passage
// to read, the meter and progress, the upload) or the removal panel, as the card's step says.
Rectangle {
    id: root

    required property WorkspaceStore store
    property bool enrolled: false
    readonly property VoiceProfileCardModel model: card

    implicitHeight: column.implicitHeight + 36
    radius: 12
    color: Theme.surfaceMuted
    border.width: 1
    border.color: Theme.border

    VoiceProfileCardModel {
        id: card
        store: root.store
        enrolled: root.enrolled
    }

    Column {
        id: column
        x: 18
        y: 18
        width: root.width - 36

        Row {
            id: header
            width: parent.width
            spacing: 14

            VoiceIconCircle {
                objectName: "micBadge"
                isLive: card.phase === VoiceProfileCardModel.Recording
            }

            Column {
                width: header.width - 38 - 14 - (headerButtons.visible ? headerButtons.width + 14 : 0)

                Row {
                    spacing: 8

                    SettingsLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Primary Speaker Voiceprint")
                        face: "Satoshi-Bold"
                        size: 14
                    }
                    VoiceStatusBadge {
                        objectName: "statusBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        enrolled: card.isEnrolled
                    }
                }

                SettingsLabel {
                    objectName: "cardSubtitle"
                    width: parent.width
                    topPadding: 3 + lineExtra / 2
                    text: card.subtitle
                    size: 12
                    lineMultiple: 1.45
                    color: Theme.neutral500
                    wrapMode: Text.Wrap
                }

                SettingsLabel {
                    objectName: "cardDetails"
                    width: parent.width
                    visible: card.details !== ""
                    topPadding: 3
                    text: card.details
                    size: 12
                    color: Theme.neutral400
                    wrapMode: Text.Wrap
                }
            }

            Row {
                id: headerButtons
                visible: card.phase === VoiceProfileCardModel.Idle
                spacing: 6

                VoiceCardButton {
                    objectName: "removeButton"
                    visible: card.isEnrolled
                    title: qsTr("Remove")
                    look: "ghost"
                    onClicked: card.goTo(VoiceProfileCardModel.ConfirmRemove)
                }
                VoiceCardButton {
                    objectName: "recordButton"
                    title: card.recordButtonTitle
                    look: "secondary"
                    onClicked: card.goTo(VoiceProfileCardModel.Ready)
                }
            }
        }

        Loader {
            objectName: "recordingPanel"
            width: parent.width
            active: card.phase === VoiceProfileCardModel.Ready
                    || card.phase === VoiceProfileCardModel.Recording
                    || card.phase === VoiceProfileCardModel.Saving
            visible: active
            sourceComponent: VoiceRecordingPanel {
                model: card
            }
        }

        Loader {
            objectName: "removalPanel"
            width: parent.width
            active: card.phase === VoiceProfileCardModel.ConfirmRemove
                    || card.phase === VoiceProfileCardModel.Removing
            visible: active
            sourceComponent: VoiceCardPanel {
                SettingsLabel {
                    width: parent.width
                    text: qsTr("Remove your voiceprint? New recordings won’t label you automatically. Existing notes stay as they are.")
                    size: 13
                    lineMultiple: 1.5
                    color: Theme.neutral700
                    wrapMode: Text.Wrap
                }

                VoiceCardErrorBanner {
                    width: parent.width
                    visible: card.error !== ""
                    message: card.error
                }

                Row {
                    anchors.right: parent.right
                    spacing: 8

                    VoiceCardButton {
                        objectName: "keepButton"
                        title: qsTr("Keep it")
                        look: "ghost"
                        enabled: card.phase !== VoiceProfileCardModel.Removing
                        onClicked: card.goTo(VoiceProfileCardModel.Idle)
                    }
                    VoiceCardButton {
                        objectName: "removeVoiceprintButton"
                        title: card.removeButtonTitle
                        look: "danger"
                        enabled: card.phase !== VoiceProfileCardModel.Removing
                        onClicked: card.removeVoiceprint()
                    }
                }
            }
        }
    }

    Component.onCompleted: card.load()
    Component.onDestruction: card.disappear()
}
