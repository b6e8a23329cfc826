import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The round microphone button that starts and stops dictation. While listening a ring swells out
// of it every 1.5 s; while a recording is transcribed it pulses. Clicking it never takes the
// keyboard focus, so dictated words land at the caret of the field the user was typing in.
HoverButton {
    id: root

    property real size: 30
    property bool isListening: false
    property bool isTranscribing: false
    property real pulse: 0

    iconSize: 17
    width: root.size
    height: root.size
    radius: root.size / 2
    focusPolicy: Qt.TabFocus
    Accessible.name: root.isListening ? qsTr("Stop voice dictation") : qsTr("Start voice dictation")
    Accessible.description: root.isTranscribing ? qsTr("Transcribing") : ""

    HelpTip {
        helpText: root.isListening ? qsTr("Stop dictation") : qsTr("Voice dictation")
        shown: root.hovered
    }

    Item {
        width: root.size
        height: root.size
        scale: root.down ? 0.92 : 1
        opacity: root.isTranscribing ? 0.4 + 0.5 * root.pulse : 1

        Rectangle {
            id: ripple
            property real grow: 0
            anchors.centerIn: parent
            visible: root.isListening && !Theme.reduceMotion
            width: root.size + 16 * grow
            height: width
            radius: width / 2
            color: Theme.token("clear")
            border.width: Math.max(8 * grow, 0.01)
            border.color: Qt.alpha(Theme.accent, 0.5 * (1 - grow))
            opacity: 1 - grow

            // On the frame clock, so every listening button swells in the same phase.
            FrameAnimation {
                running: ripple.visible
                onTriggered: ripple.grow = FrameClock.rippleProgress(FrameClock.now())
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: root.isListening ? Qt.alpha(Theme.accent, 0.1)
                 : root.lit ? Theme.neutral100 : Theme.token("clear")
            Behavior on color { ColorAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        VeskoIcon {
            anchors.centerIn: parent
            width: root.iconSize
            height: root.iconSize
            name: "luMic"
            size: root.iconSize
            lineWidth: 2
            roundCaps: true
            color: root.isListening ? Theme.accent : root.lit ? Theme.neutral900 : Theme.neutral500
            Behavior on color { ColorAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }

    FrameAnimation {
        running: root.isTranscribing && root.visible && !Theme.reduceMotion
        onTriggered: root.pulse = FrameClock.pingPong(FrameClock.now(), 2.0, "timing")
        onRunningChanged: if (!running) root.pulse = 0
    }
}
