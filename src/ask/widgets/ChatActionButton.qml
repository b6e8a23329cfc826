import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// The square icon button under an answer (copy, share, thumbs up, thumbs down). Active, it takes
// the colours of its `activeStyle` ("success", "accent" or "neutral"), which win over hover;
// `filled` draws the glyph solid under its outline. It reads as a button named `accessibleLabel`,
// with `help` as its tooltip and description.
HoverButton {
    id: root

    property string glyph
    property real lineWidth: 1.8
    property bool filled: false
    property bool isActive: false
    property string activeStyle: "neutral"
    property string help
    property string accessibleLabel
    property int duration: 150
    property var curve: Theme.entranceCurve

    readonly property color activeForeground: root.activeStyle === "success" ? Theme.emeraldDeep
                                            : root.activeStyle === "accent" ? Theme.accent
                                            : Theme.neutral900
    readonly property color activeBackground: root.activeStyle === "success" ? Theme.successSurface
                                            : root.activeStyle === "accent" ? Theme.blueSurface
                                            : Theme.neutral100
    readonly property color foreground: root.isActive ? root.activeForeground
                                      : root.lit ? Theme.neutral900 : Theme.neutral500

    width: 28
    height: 28
    radius: 7
    Accessible.name: root.accessibleLabel
    Accessible.description: root.help
    Accessible.checkable: true
    Accessible.checked: root.isActive

    HelpTip {
        helpText: root.help
        shown: root.hovered
    }

    Rectangle {
        width: 28
        height: 28
        radius: root.radius
        color: root.isActive ? root.activeBackground : root.lit ? Theme.neutral100 : Theme.token("clear")
        scale: root.down ? 0.92 : 1

        Behavior on scale { NumberAnimation { duration: Theme.motion(root.duration); easing.type: Easing.Bezier; easing.bezierCurve: root.curve } }
        Behavior on color { ColorAnimation { duration: Theme.motion(root.duration); easing.type: Easing.Bezier; easing.bezierCurve: root.curve } }

        IconFill {
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: root.filled
            name: root.glyph
            color: root.foreground
            Behavior on color { ColorAnimation { duration: Theme.motion(root.duration); easing.type: Easing.Bezier; easing.bezierCurve: root.curve } }
        }
        VeskoIcon {
            anchors.centerIn: parent
            width: 14
            height: 14
            name: root.glyph
            size: 14
            lineWidth: root.lineWidth
            roundCaps: true
            color: root.foreground
            Behavior on color { ColorAnimation { duration: Theme.motion(root.duration); easing.type: Easing.Bezier; easing.bezierCurve: root.curve } }
        }
    }
}
