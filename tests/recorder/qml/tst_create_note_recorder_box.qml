import QtQuick
import QtTest
import Vesko.Recorder

Item {
    id: root
    width: 500
    height: 300

    Component {
        id: boxComponent
        CreateNoteRecorderBox { width: 436 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "CreateNoteRecorderBox"
        when: windowShown

        function test_box_data() {
            return [
                { tag: "idle", recording: false, time: "00:00", label: "Recording time 0 minutes 0 seconds", button: "Start recording" },
                { tag: "an hour in", recording: true, time: "62:05", label: "Recording time 62 minutes 5 seconds", button: "Stop recording" }
            ]
        }

        function test_box(data) {
            const box = createTemporaryObject(boxComponent, root,
                                              { time: data.time, timeLabel: data.label, isRecording: data.recording })
            const spy = createTemporaryObject(spyComponent, root, { target: box, signalName: "toggle" })
            verify(box.height >= 200)
            compare(findChild(box, "recorderTime").Accessible.name, data.label)
            const button = findChild(box, "recordButton")
            compare(button.Accessible.name, data.button)
            mouseClick(button)
            compare(spy.count, 1)
        }
    }
}
