import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.Design

// The application's on/off switch, 44 × 24. A click flips `isOn` (and emits `toggled`); the
// knob slides and the track changes colour together. A disabled switch ignores clicks and shows
// at half opacity.
Item {
    id: root

    property bool isOn: false
    property bool disabled: false

    signal toggled(bool isOn)

    function toggle() {
        if (root.disabled)
            return;
        root.isOn = !root.isOn;
        root.toggled(root.isOn);
    }

    implicitWidth: 44
    implicitHeight: 24
    opacity: disabled ? 0.5 : 1

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.isOn
    Accessible.description: root.isOn ? qsTr("On") : qsTr("Off")
    Accessible.onToggleAction: root.toggle()
    Accessible.onPressAction: root.toggle()

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: root.isOn ? Theme.teal : Theme.neutral200

        Behavior on color {
            ColorAnimation {
                duration: Theme.motion(200)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.entranceCurve
            }
        }
    }

    DropShadow {
        anchors.fill: knob
        source: knob
        color: Theme.shadowTint(0x000000, 0.18)
        radius: 3
        samples: 7
        verticalOffset: 1
        transparentBorder: true
    }

    Rectangle {
        id: knob
        objectName: "knob"
        width: 18
        height: 18
        radius: 9
        y: 3
        x: root.isOn ? root.width - width - 3 : 3
        color: Theme.switchKnob

        Behavior on x {
            NumberAnimation {
                duration: Theme.motion(200)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.entranceCurve
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !root.disabled
        onClicked: root.toggle()
    }
}
