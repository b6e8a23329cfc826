import QtQuick
import Vesko.Design
import Vesko.Dictation

// Frames a composer field while dictating: an accent edge over it and, behind it, a soft glow
// that follows the speaker's level (the meter's smoothed `voice`, which the waveform keeps). The
// field goes inside as its content; the glow stands still at a quarter level under reduce
// motion.
Item {
    id: root

    property DictationMeter meter: null
    property bool isActive: false
    property color accent: Theme.accent
    property real cornerRadius: 20
    property real level: Theme.reduceMotion ? 0.25 : 0
    default property alias content: body.data

    readonly property real spread: 5 * root.level + 3

    Item {
        objectName: "glow"
        anchors.fill: parent
        opacity: root.isActive ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        // A blurred copy of the field's shape, 8 pt lower, whose blur widens from 9 to 20 pt with
        // the voice: the blurs of the two ends blended by the level, each drawn once and then
        // only faded, so that following the voice redraws no blur on any frame.
        BoxShadow {
            objectName: "glowBlurQuiet"
            caster: Qt.rect(0, 8, root.width, root.height)
            corner: root.cornerRadius
            tint: root.accent
            blur: 9
            opacity: (1 - root.level) * (0.16 * root.level + 0.06)
        }
        BoxShadow {
            objectName: "glowBlurLoud"
            caster: Qt.rect(0, 8, root.width, root.height)
            corner: root.cornerRadius
            tint: root.accent
            blur: 20
            opacity: root.level * (0.16 * root.level + 0.06)
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -root.spread
            radius: root.cornerRadius + root.spread
            color: Qt.alpha(root.accent, 0.14 * root.level + 0.12)
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }

    Rectangle {
        objectName: "glowEdge"
        anchors.fill: parent
        radius: root.cornerRadius
        color: Theme.token("clear")
        border.width: 1
        border.color: root.accent
        opacity: root.isActive ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    // The level of each frame the waveform drew, while the glow shows and motion is allowed.
    FrameAnimation {
        running: root.isActive && root.meter !== null && !Theme.reduceMotion && root.visible
        onTriggered: root.level = Math.max(0, Math.min(1, root.meter.voice))
        onRunningChanged: if (!running) root.level = Theme.reduceMotion ? 0.25 : 0
    }
}
