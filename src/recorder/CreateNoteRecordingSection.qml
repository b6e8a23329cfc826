import QtQuick
import Vesko.Design
import Vesko.Recorder

// The record tab: the application's one recorder, whoever started it. The running time is read
// again once a second while the section is on screen; the button starts, or stops with the
// modal's template; the hint says what is being captured.
Column {
    id: root
    objectName: "createNoteRecordingSection"

    required property CreateNoteModel model

    spacing: 10

    Timer {
        interval: 1000
        repeat: true
        running: root.visible
        onTriggered: root.model.tick()
    }

    CreateNoteRecorderBox {
        width: root.width
        time: root.model.recorderTime
        timeLabel: root.model.recorderTimeAccessibleLabel
        isRecording: root.model.isRecordingLook
        onToggle: root.model.toggleRecording()
    }

    Text {
        objectName: "recordingHint"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(360, root.width)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.model.hintText
        textFormat: Text.PlainText
        font: Theme.appFont("Satoshi-Regular", 12.5)
        color: Theme.token("neutral500")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
