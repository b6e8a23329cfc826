import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Recorder

// The recording card in full: the live dot, the running time and what is recorded, Stop and
// hide, the two level meters, and the notices (blocked audio, the meeting-ended countdown).
Column {
    id: root

    required property var card

    spacing: 12

    RowLayout {
        width: root.width
        spacing: 12

        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18

            LiveDot {
                objectName: "headerDot"
                visible: root.card.panelShown
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 2

            Row {
                spacing: 4

                Text {
                    id: recordingTitle
                    objectName: "recordingTitle"
                    text: "Recording"
                    textFormat: Text.PlainText
                    font: Theme.appFont("Satoshi-Bold", 14.5)
                    color: Theme.ink
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                TabularDigitsText {
                    objectName: "elapsed"
                    text: root.card.elapsedText
                    font: Theme.appFont("Satoshi-Medium", 14.5)
                    color: Theme.neutral600
                }
            }

            Text {
                objectName: "subtitle"
                width: parent.width
                text: root.card.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.appFont("Satoshi-Regular", 12.5)
                color: Theme.neutral500
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        HoverButton {
            id: stop
            objectName: "stopButton"
            enabled: root.card.stopEnabled
            Accessible.name: "Stop"
            onClicked: root.card.perform(3)

            Rectangle {
                implicitWidth: stopLabel.implicitWidth + 24
                width: implicitWidth
                height: 32
                radius: 8
                color: stop.lit ? Theme.dangerSurface : Theme.surface
                border.width: 1
                border.color: stop.lit ? Theme.dangerSurfaceStrong : Theme.border
                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                Row {
                    id: stopLabel
                    anchors.centerIn: parent
                    spacing: 7

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        radius: 2
                        color: Theme.dangerBright
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Stop"
                        textFormat: Text.PlainText
                        font: Theme.appFont("Satoshi-Bold", 13)
                        color: Theme.ink
                        Accessible.ignored: true
                    }
                }
            }
        }

        HoverButton {
            id: hide
            objectName: "hideButton"
            Accessible.name: "Hide recording controls"
            Accessible.description: "Hide. Recording continues; show the controls again from the system tray."
            onClicked: root.card.perform(6)

            Item {
                width: 28
                height: 32

                SystemSymbol {
                    anchors.centerIn: parent
                    Accessible.ignored: true
                    name: "eye.slash"
                    size: 12
                    color: hide.lit ? Theme.ink : Theme.neutral400
                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }
            }
        }
    }

    RowLayout {
        width: root.width
        spacing: 10

        MeterView {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "You"
            level: root.card.micLevel
        }

        MeterView {
            objectName: "othersMeter"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            visible: !root.card.isMicOnly
            label: "Others"
            level: root.card.systemLevel
        }

        RowLayout {
            objectName: "micOnlyRow"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            visible: root.card.isMicOnly
            spacing: 8
            Accessible.role: Accessible.StaticText
            Accessible.name: "Others: Mic only"
            Accessible.description: "Vesko couldn’t capture the other side of the call. Only your microphone is being recorded."

            Text {
                Layout.preferredWidth: 40
                text: "Others"
                textFormat: Text.PlainText
                font: Theme.appFont("Satoshi-Bold", 11.5)
                color: Theme.neutral500
                Accessible.ignored: true
            }

            Text {
                Layout.fillWidth: true
                text: "Mic only"
                textFormat: Text.PlainText
                font: Theme.appFont("Satoshi-Regular", 11.5)
                color: Theme.noticeAmberText
                Accessible.ignored: true
            }
        }
    }

    MeetingCardNotice {
        objectName: "blockedNotice"
        width: root.width
        visible: root.card.systemAudioLooksBlocked
        baselineAligned: true
        message: "Not hearing the other side?"
        linkLabel: "Allow in Settings"
        onLinkClicked: root.card.openAudioCaptureSettings()
    }

    MeetingCardNotice {
        objectName: "countdown"
        width: root.width
        visible: root.card.hasCountdown
        message: root.card.countdownText
        linkLabel: "Keep recording"
        onLinkClicked: root.card.perform(4)
    }
}
