import QtQuick
import Vesko.Design

// The assistant's avatar and state line above an answer. Thinking: the ring orbits the breathing
// emblem and "Thinking" shimmers. Streaming: the ring and the word fade away. Settled: only the
// still emblem. `phase` is "thinking", "streaming" or "settled".
Row {
    id: root

    property string phase: "settled"
    property font font: Theme.appFont("Satoshi-Bold", 13)
    property real tracking: 0
    property bool reduceMotion: Theme.reduceMotion
    readonly property bool thinking: root.phase === "thinking"
    readonly property bool settled: root.phase !== "thinking" && root.phase !== "streaming"

    spacing: 8

    Item {
        width: 22
        height: 22
        anchors.verticalCenter: parent.verticalCenter

        OrbitalSpinner {
            objectName: "orbitalSpinner"
            anchors.centerIn: parent
            visible: !root.settled
            isActive: root.thinking
            reduceMotion: root.reduceMotion
        }
        VeskoEmblem {
            objectName: "emblem"
            anchors.centerIn: parent
            isBreathing: root.thinking
            reduceMotion: root.reduceMotion
        }
    }

    // The word collapses towards its leading edge as the answer starts to stream: it fades,
    // shrinks, slides 10 pt back and gives up its width; its frames stop once it cannot be seen.
    Item {
        id: labelBox
        objectName: "thinkingLabel"
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.settled
        width: root.thinking ? Math.min(140, label.implicitWidth) : 0
        height: label.implicitHeight
        clip: true
        opacity: root.thinking ? 1 : 0

        Behavior on width { NumberAnimation { duration: Theme.motion(380); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
        Behavior on opacity { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        ThinkingLabel {
            id: label
            objectName: "thinkingWord"
            x: root.thinking ? 0 : -10
            font: root.font
            tracking: root.tracking
            reduceMotion: root.reduceMotion
            visible: root.thinking || labelBox.opacity > 0
            scale: root.thinking ? 1 : 0.9
            transformOrigin: Item.Left

            Behavior on x { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            Behavior on scale { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }
}
