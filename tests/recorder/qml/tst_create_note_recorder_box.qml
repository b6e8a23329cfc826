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

        // The running time keeps its width from second to second.
        function test_time_keeps_its_width() {
            const box = createTemporaryObject(boxComponent, root,
                                              { time: "11:11", timeLabel: "a", isRecording: true })
            const time = findChild(box, "recorderTime")
            const width = time.implicitWidth
            box.time = "08:40"
            compare(time.implicitWidth, width)
        }
    }
}
