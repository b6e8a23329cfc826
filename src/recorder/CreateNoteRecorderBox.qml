import QtQuick
import Vesko.Design
import Vesko.Recorder

// The running time over the big record button, in a light rounded box.
Item {
    id: root
    objectName: "createNoteRecorderBox"

    required property string time
    required property string timeLabel
    required property bool isRecording

    signal toggle

    implicitWidth: 300
    implicitHeight: Math.max(200, stack.implicitHeight + 40)

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.token("neutral50")
        border.width: 1
        border.color: Theme.token("recorderBoxBorder")
    }

    Column {
        id: stack
        anchors.centerIn: parent
        spacing: 20

        TabularDigitsText {
            objectName: "recorderTime"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.time
            font: Theme.appFont("Satoshi-Bold", 28)
            color: Theme.token("ink")
            Accessible.name: root.timeLabel
        }

        CreateNoteRecordButton {
            objectName: "recordButton"
            anchors.horizontalCenter: parent.horizontalCenter
            isRecording: root.isRecording
            onToggled: root.toggle()
        }
    }
}
