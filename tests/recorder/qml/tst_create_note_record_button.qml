import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder

Item {
    id: root
    width: 200
    height: 200

    Component {
        id: buttonComponent
        CreateNoteRecordButton {}
    }

    TestCase {
        name: "CreateNoteRecordButton"
        when: windowShown

        function test_looks_data() {
            return [
                { tag: "idle", recording: false, name: "Start recording", radius: 40, icon: "luMic", size: 32 },
                { tag: "recording", recording: true, name: "Stop recording", radius: 24, icon: "squareFilled", size: 24 }
            ]
        }

        function test_looks(data) {
            const button = createTemporaryObject(buttonComponent, root, { isRecording: data.recording })
            compare(button.Accessible.name, data.name)
            compare(button.Accessible.role, Accessible.Button)
            compare(findChild(button, "face").radius, data.radius)
            compare(findChild(button, "icon").name, data.icon)
            compare(findChild(button, "icon").size, data.size)
            if (!data.recording)
                compare(findChild(button, "ring").opacity, 0)
        }

        function test_click_and_keys_toggle() {
            const button = createTemporaryObject(buttonComponent, root, { isRecording: false })
            const spy = createTemporaryObject(spyComponent, root, { target: button, signalName: "toggled" })
            mouseClick(button)
            compare(spy.count, 1)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(spy.count, 3)
        }

        // The pointer's lift eases in whatever the phase: the recording button's pulse does not
        // make it jump.
        function test_hover_lift_eases_in_every_phase_data() {
            return [{ tag: "idle", recording: false }, { tag: "recording", recording: true }]
        }

        function test_hover_lift_eases_in_every_phase(data) {
            if (Theme.reduceMotion)
                skip("reduce motion is on: the lift jumps")
            const button = createTemporaryObject(buttonComponent, root, { isRecording: data.recording })
            mouseMove(root, 195, 195)
            const lift = findChild(button, "hoverBox")
            compare(lift.scale, 1)
            mouseMove(button, button.width / 2, button.height / 2)
            verify(button.hovered)
            verify(lift.scale < 1.05, "the lift has only begun")
            tryCompare(lift, "scale", 1.05, 1000)
            mouseMove(root, 195, 195)
            tryCompare(lift, "scale", 1, 1000)
        }

        function test_pulse_runs_only_while_recording() {
            const button = createTemporaryObject(buttonComponent, root, { isRecording: false })
            wait(100)
            compare(button.face.ringWidth, 0)
            if (Theme.reduceMotion)
                skip("reduce motion is on: the button stands still")
            button.isRecording = true
            tryVerify(function() { return button.face.ringWidth > 0 || button.face.scale !== 1 }, 2000)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
