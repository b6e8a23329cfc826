import QtQuick
import Vesko.Design
import Vesko.Recorder

// The new-note modal's big record button: a red circle with the microphone, or while recording
// a pulsing rounded square with the stop square.
HoverButton {
    id: root

    required property bool isRecording
    property var face: ({ scale: 1, ringWidth: 0, ringOpacity: 0 })
    // The circle turns into the rounded square, and its shadow goes, on the entrance curve.
    property real cornerRadius: root.isRecording ? 24 : 40
    property real shadowAlpha: root.isRecording ? 0 : 0.3

    Behavior on cornerRadius { NumberAnimation { duration: Theme.motion(300); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
    Behavior on shadowAlpha { NumberAnimation { duration: Theme.motion(300); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

    implicitWidth: 80 + 2 * 15
    implicitHeight: 80 + 2 * 15
    activeFocusOnTab: true
    Accessible.name: root.isRecording ? "Stop recording" : "Start recording"
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    onClicked: root.toggled()

    signal toggled

    FrameAnimation {
        running: root.isRecording && root.visible && !Theme.reduceMotion
        onTriggered: root.face = RecorderRules.pulse(new Date())
    }

    // The pointer's lift, eased in every phase; the pulse rides on it, frame by frame.
    Item {
        id: hoverBox
        objectName: "hoverBox"
        width: root.width
        height: root.height
        scale: root.hovered ? 1.05 : 1
        Behavior on scale { NumberAnimation { duration: Theme.motion(300); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

        Item {
            id: faceBox
            width: root.width
            height: root.height
            scale: root.isRecording ? root.face.scale : 1

            Rectangle {
                objectName: "ring"
                anchors.centerIn: parent
                width: 80 + 2 * root.face.ringWidth
                height: width
                radius: root.cornerRadius + root.face.ringWidth
                color: Theme.token("recordRed")
                opacity: root.isRecording ? root.face.ringOpacity : 0
            }

            // The idle button casts a soft red shadow; the recording one none.
            ShadowStack {
                objectName: "faceShadow"
                anchors.centerIn: parent
                width: 80
                height: 80
                layers: [{ color: Qt.alpha(Theme.token("recordRed"), root.shadowAlpha), radius: 8, x: 0, y: 8 }]

                Rectangle {
                    objectName: "face"
                    width: 80
                    height: 80
                    radius: root.cornerRadius
                    color: Theme.token("recordRed")

                    VeskoIcon {
                        objectName: "icon"
                        anchors.centerIn: parent
                        name: root.isRecording ? "squareFilled" : "luMic"
                        size: root.isRecording ? 24 : 32
                        lineWidth: 2
                        roundCaps: true
                        color: Theme.onDanger
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
