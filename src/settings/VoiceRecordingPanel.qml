import QtQuick
import Vesko.Design
import Vesko.Settings

// The recording panel of the voice card: what to do, the passage to read (teal while the
// microphone records), then by step the consent text, the meter and progress, or the upload's
// spinner; a failure; and the buttons.
VoiceCardPanel {
    id: root

    required property VoiceProfileCardModel model
    readonly property bool recording: root.model.phase === VoiceProfileCardModel.Recording

    SettingsLabel {
        objectName: "eyebrow"
        width: parent.width
        text: root.model.eyebrow.toUpperCase()
        face: "Satoshi-Bold"
        size: 11
        tracking: 0.44
        color: Theme.neutral500
    }

    Item {
        objectName: "passageBox"
        width: parent.width
        height: passage.implicitHeight + 28

        // The glow behind the box while recording.
        Rectangle {
            x: -3
            y: -3
            width: parent.width + 6
            height: parent.height + 6
            radius: 13
            color: Theme.teal
            opacity: root.recording ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.surface
            border.width: 1
            border.color: root.recording ? Theme.token("voicePassageLiveBorder") : Theme.token("voicePassageBorder")
            Behavior on border.color { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
        }

        Text {
            id: passage
            objectName: "passage"
            x: 16
            y: 14
            width: parent.width - 32
            topPadding: 3.2
            bottomPadding: 3.2
            text: root.model.passage
            textFormat: Text.PlainText
            font: Theme.variableFont("Newsreader16pt-Regular", 16, 400, 16)
            color: Theme.neutral800
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: passageMetrics.height + 6.4
            Accessible.role: Accessible.StaticText
            Accessible.name: passage.text

            FontMetrics {
                id: passageMetrics
                font: passage.font
            }
        }
    }

    VoiceLevelMeter {
        objectName: "levelRow"
        width: parent.width
        visible: root.recording
        levels: root.model.levels
        timeLabel: root.model.timeLabel
    }

    VoiceRecordingProgress {
        objectName: "progress"
        width: parent.width
        visible: root.recording
        progress: root.model.progress
        valueText: root.model.progressValue
    }

    SettingsLabel {
        objectName: "consentText"
        width: parent.width
        visible: root.model.phase === VoiceProfileCardModel.Ready
        text: qsTr("Vesko turns this recording into a voiceprint, a numeric signature of your voice, then discards the audio. You can remove your voiceprint at any time.")
        size: 12
        lineMultiple: 1.5
        color: Theme.neutral500
        wrapMode: Text.Wrap
    }

    Row {
        objectName: "savingRow"
        visible: root.model.phase === VoiceProfileCardModel.Saving
        spacing: 8

        RingSpinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            lineWidth: 2
            track: Qt.alpha(Theme.teal, 0.25)
            arc: Theme.teal
            period: 0.8
        }
        SettingsLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Creating your voiceprint…")
            size: 12.5
            color: Theme.neutral700
        }
    }

    VoiceCardErrorBanner {
        objectName: "recordingError"
        width: parent.width
        visible: root.model.error !== ""
        message: root.model.error
    }

    Row {
        objectName: "recordingControls"
        anchors.right: parent.right
        visible: root.model.phase !== VoiceProfileCardModel.Saving
        spacing: 8

        VoiceCardButton {
            objectName: "cancelRecordingButton"
            title: qsTr("Cancel")
            look: "ghost"
            onClicked: root.model.cancelSampleRecording()
        }
        // Sends the sample whose upload failed once more, without reading the passage again.
        VoiceCardButton {
            objectName: "retryUploadButton"
            visible: root.model.canRetryUpload
            title: qsTr("Try again")
            look: "secondary"
            onClicked: root.model.retryUpload()
        }
        VoiceCardButton {
            objectName: "mainRecordingButton"
            title: root.model.mainButtonTitle
            look: "primary"
            enabled: root.model.mainButtonEnabled
            onClicked: root.recording ? root.model.finishSampleRecording()
                                      : root.model.startSampleRecording()
        }
    }
}
