import QtQuick
import QtTest
import Vesko.Recorder
import Vesko.RecorderTest

Item {
    id: root
    width: 500
    height: 400

    Component {
        id: fixtureComponent
        CreateNoteFixture {}
    }
    Component {
        id: sectionComponent
        CreateNoteRecordingSection { width: 436 }
    }

    TestCase {
        name: "CreateNoteRecordingSection"
        when: windowShown

        function test_idle() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const section = createTemporaryObject(sectionComponent, root, { model: fixture.model })
            const hint = findChild(section, "recordingHint")
            compare(hint.textFormat, Text.PlainText)
            compare(hint.text, "Records your microphone and what your computer plays, so both sides of a call are captured.")
            verify(hint.width <= 360)
            compare(findChild(section, "recorderTime").Accessible.name, "Recording time 0 minutes 0 seconds")
            compare(findChild(section, "recordButton").Accessible.name, "Start recording")
        }

        // A click while idle starts the application's recorder; the section then shows it.
        function test_clickStartsTheRecorder() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            tryVerify(() => fixture.audioAvailable(), 5000,
                          "the audio server (run inside scripts/test-env)")
            const section = createTemporaryObject(sectionComponent, root, { model: fixture.model })
            mouseClick(findChild(section, "recordButton"))
            tryVerify(() => fixture.recorderPhase() === "recording", 10000)
            compare(findChild(section, "recordButton").Accessible.name, "Stop recording")
            verify(findChild(section, "recordingHint").text.startsWith("You can close this window")
                   || findChild(section, "recordingHint").text.startsWith("Recording your microphone only"))
            // The clock runs: a busy machine (the sanitizer build on two cores) can skip a second
            // between two looks, so any running time passes.
            tryVerify(() => /^Recording time 0 minutes [1-9][0-9]* seconds$/.test(
                          findChild(section, "recorderTime").Accessible.name), 10000)
            // A recording of less than half a second of audio is dropped as empty, with no upload.
            tryVerify(() => fixture.capturedSeconds() >= 1, 30000, "a second of audio in the recording")
            // A click while recording stops it (and hands it over); the section goes back to idle.
            mouseClick(findChild(section, "recordButton"))
            tryVerify(() => fixture.recorderPhase() === "idle", 15000)
            // Finishing the file and sending it take longer in the sanitizer build.
            tryVerify(() => fixture.uploadCount() === 1, 30000)
        }
    }
}
