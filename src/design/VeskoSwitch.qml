import QtQuick
import QtQuick.Templates as T
import Vesko.Design

// The application's on/off switch, 44 × 24. A click, Space or Return (once Tab brought the focus
// here) or a screen reader's toggle flips `isOn` and emits `switched`; the knob slides and the
// track changes colour together. A disabled switch ignores all of them and shows at half opacity.
// It reads as a check box named by its `Accessible.name`, checked while on.
T.Switch {
    id: root

    property bool isOn: false
    property bool disabled: false
    // The track's colour while on.
    property color tint: Theme.teal

    // The user flipped the switch.
    signal switched(bool isOn)

    function flip() {
        if (root.disabled)
            return
        root.isOn = !root.isOn
        root.switched(root.isOn)
    }

    implicitWidth: 44
    implicitHeight: 24
    enabled: !root.disabled
    opacity: root.disabled ? 0.5 : 1
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    padding: 0
    indicator: null

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.isOn
    Accessible.description: root.isOn ? qsTr("On") : qsTr("Off")
    Accessible.onToggleAction: root.flip()
    Accessible.onPressAction: root.flip()

    // The template flips `checked` on a click or Space; `isOn` follows, and `checked` follows
    // `isOn` whenever its owner changes it.
    onToggled: {
        if (root.isOn !== root.checked) {
            root.isOn = root.checked
            root.switched(root.isOn)
        }
    }
    Binding {
        target: root
        property: "checked"
        value: root.isOn
    }
    Keys.onReturnPressed: root.flip()
    Keys.onEnterPressed: root.flip()

    contentItem: Item {}

    background: Item {
        Rectangle {
            id: track
            anchors.fill: parent
            radius: height / 2
            objectName: "track"
            color: root.isOn ? root.tint : Theme.neutral200

            Behavior on color {
                ColorAnimation {
                    duration: Theme.motion(200)
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.entranceCurve
                }
            }
        }

        BoxShadow {
            caster: Qt.rect(knob.x, knob.y + 1, knob.width, knob.height)
            tint: Theme.shadowTint(0x000000, 0.18)
            corner: knob.radius
            blur: 1.5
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

        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -4
            radius: height / 2
            visible: root.visualFocus
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
        }
    }
}
