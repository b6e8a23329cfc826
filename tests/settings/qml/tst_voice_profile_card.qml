import QtQuick
import QtTest
import Vesko.Design
import Vesko.Settings
import Vesko.SettingsTest

// The voice card on the Voice page, with the audio server's sine microphone: consent, a live
// recording (its picture under the build tree), cancelling, an upload that fails and is tried
// again, and the removal of a voiceprint.
Item {
    id: root
    width: 760
    height: 900

    Component {
        id: fixtureComponent
        SettingsFixture {}
    }
    Component {
        id: voicePage
        SettingsVoiceTab { width: 680; x: 40; y: 30 }
    }

    TestCase {
        name: "VoiceProfileCard"
        when: windowShown

        function make() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const page = createTemporaryObject(voicePage, root, { store: fixture.store })
            waitForRendering(page)
            const card = findChild(page, "voiceProfileCard")
            tryVerify(() => fixture.requestCount("GET", "/api/user/voice-profile") === 1)
            return { fixture: fixture, page: page, card: card }
        }

        function test_recordingSteps() {
            const made = make()
            compare(findChild(made.card, "badgeLabel").text, "Not enrolled")
            mouseClick(findChild(made.card, "recordButton"))
            verify(findChild(made.card, "consentText").visible)
            compare(findChild(made.card, "eyebrow").text, "YOU’LL READ THIS ALOUD FOR ABOUT 20 SECONDS")
            verify(!findChild(made.card, "recordButton").visible, "the header buttons go")

            mouseClick(findChild(made.card, "mainRecordingButton"))
            tryCompare(made.card.model, "phase", VoiceProfileCardModel.Recording, 10000)
            verify(findChild(made.card, "pulseRing").active)
            const main = findChild(made.card, "mainRecordingButton")
            verify(!main.enabled)
            verify(main.title.startsWith("Keep reading · "))
            tryVerify(() => made.card.model.elapsed >= 1, 5000)
            const time = findChild(made.card, "timeLabel")
            verify(/^0:0\d \/ 0:20$/.test(time.text))
            // The time keeps its width as it counts.
            const first = time.text
            const width = time.implicitWidth
            tryVerify(() => time.text !== first, 5000)
            compare(time.implicitWidth, width)
            verify(findChild(made.card, "levelRow").visible)
            wait(Theme.motion(250))
            grabImage(made.page).save(made.fixture.screenshotDir + "/settings-voice-recording.png")

            mouseClick(findChild(made.card, "cancelRecordingButton"))
            compare(made.card.model.phase, VoiceProfileCardModel.Idle)
            compare(made.fixture.requestCount("PUT", "/api/user/voice-profile"), 0)
            // Off the microphone the pulsing ring fades out with the badge's teal and then goes,
            // its loop with it.
            const ring = findChild(made.card, "pulseRing")
            if (!Theme.reduceMotion)
                verify(ring.active, "the ring fades rather than vanish")
            tryCompare(ring, "active", false, 2000)
        }

        function test_failedUploadIsTriedAgain() {
            const made = make()
            made.fixture.failUploads = true
            mouseClick(findChild(made.card, "recordButton"))
            mouseClick(findChild(made.card, "mainRecordingButton"))
            tryCompare(made.card.model, "phase", VoiceProfileCardModel.Recording, 10000)
            tryVerify(() => made.card.model.elapsed >= 1, 5000)
            // Ended early: the length rule is the button's, not the upload's.
            made.card.model.finishSampleRecording()
            tryCompare(made.card.model, "phase", VoiceProfileCardModel.Ready, 10000)
            compare(findChild(made.card, "errorText").text, "No")
            const retry = findChild(made.card, "retryUploadButton")
            verify(retry.visible)
            compare(retry.title, "Try again")
            grabImage(made.page).save(made.fixture.screenshotDir + "/settings-voice-upload-failed.png")

            made.fixture.failUploads = false
            mouseClick(retry)
            tryCompare(made.card.model, "phase", VoiceProfileCardModel.Idle, 10000)
            compare(made.fixture.requestCount("PUT", "/api/user/voice-profile"), 2)
            compare(made.fixture.store.toastText, "Voice profile saved")
            verify(made.fixture.store.settingValue("voiceProfileEnrolled"))
        }

        function test_removal() {
            const made = make()
            made.fixture.store.setVoiceProfileEnrolled(true)
            made.card.model.goTo(VoiceProfileCardModel.ConfirmRemove)
            tryVerify(() => findChild(made.card, "removeVoiceprintButton") !== null)
            grabImage(made.page).save(made.fixture.screenshotDir + "/settings-voice-remove.png")
            mouseClick(findChild(made.card, "removeVoiceprintButton"))
            tryCompare(made.card.model, "phase", VoiceProfileCardModel.Idle)
            compare(made.fixture.requestCount("DELETE", "/api/user/voice-profile"), 1)
            verify(!made.fixture.store.settingValue("voiceProfileEnrolled"))
            compare(made.fixture.store.toastText, "Voice profile removed")
        }
    }
}
