import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder
import RecorderTestOutput

Item {
    id: root
    width: 420
    height: 320

    Component {
        id: fixtureComponent
        MeetingCardFixture {}
    }

    Component {
        id: viewComponent
        MeetingCardView {}
    }

    TestCase {
        name: "MeetingCardView"
        when: windowShown

        // Each view gets a fresh fixture; fixtures outlive the views (which are destroyed after
        // the case) and go when the suite ends.
        property var fixtures: []

        function cleanupTestCase() {
            for (const fixture of fixtures)
                fixture.destroy()
        }

        function makeView(settings, shadowed) {
            const card = fixtureComponent.createObject(root, settings)
            fixtures.push(card)
            const view = createTemporaryObject(viewComponent, root, {
                card: card, shadowed: shadowed === undefined ? true : shadowed
            })
            verify(view)
            view.width = Qt.binding(() => view.implicitWidth)
            view.height = Qt.binding(() => view.implicitHeight)
            waitForRendering(view)
            return view
        }

        function shown(item) {
            for (let node = item; node; node = node.parent) {
                if (!node.visible)
                    return false
            }
            return true
        }

        function named(view, objectName) {
            const item = findChild(view, objectName)
            verify(item, objectName)
            return item
        }

        function plainTextEverywhere(item) {
            if (item.textFormat !== undefined && item.text !== undefined)
                compare(item.textFormat, Text.PlainText, "text " + item.text)
            for (let i = 0; i < item.children.length; ++i)
                plainTextEverywhere(item.children[i])
        }

        // Every state of the card: its width, what shows, and a picture of it in the build tree.
        function test_states_data() {
            return [
                { tag: "prompt-app", settings: {}, width: 264, visible: ["prompt", "primaryButton"],
                  hidden: ["neverAskLink", "recording", "saving", "pill"] },
                { tag: "prompt-other-app",
                  settings: { promptTitle: "Recording a call in Talk?", showsNeverAsk: true,
                              neverAskText: "Never ask for Talk" },
                  width: 264, visible: ["prompt", "neverAskLink"], hidden: ["recording"] },
                { tag: "prompt-signed-out",
                  settings: { signedIn: false, promptTitle: "Sign in to record this meeting" },
                  width: 264, visible: ["prompt"], hidden: ["recordDot"] },
                { tag: "recording", settings: { cardKind: MeetingCardModel.Recording },
                  width: 324, visible: ["recording", "stopButton", "hideButton", "othersMeter"],
                  hidden: ["micOnlyRow", "blockedNotice", "countdown", "pill", "prompt"] },
                { tag: "recording-starting",
                  settings: { cardKind: MeetingCardModel.Recording, stopEnabled: false },
                  width: 324, visible: ["recording"], hidden: [] },
                { tag: "recording-mic-only",
                  settings: { cardKind: MeetingCardModel.Recording, isMicOnly: true },
                  width: 324, visible: ["micOnlyRow"], hidden: ["othersMeter"] },
                { tag: "recording-blocked",
                  settings: { cardKind: MeetingCardModel.Recording, systemAudioLooksBlocked: true },
                  width: 324, visible: ["blockedNotice"], hidden: ["countdown"] },
                { tag: "recording-countdown",
                  settings: { cardKind: MeetingCardModel.Recording, hasCountdown: true,
                              countdownText: "Meeting ended · saving in 27s" },
                  width: 324, visible: ["countdown"], hidden: ["blockedNotice"] },
                { tag: "pill", settings: { cardKind: MeetingCardModel.Recording, isCompact: true },
                  width: -1, visible: ["pill", "pillElapsed"], hidden: ["recording", "micOnlyDot"] },
                { tag: "pill-mic-only",
                  settings: { cardKind: MeetingCardModel.Recording, isCompact: true,
                              isMicOnly: true },
                  width: -1, visible: ["pill", "micOnlyDot"], hidden: ["recording"] },
                { tag: "saving", settings: { cardKind: MeetingCardModel.Saving },
                  width: 324, visible: ["saving", "openVeskoLink"], hidden: ["recording", "prompt"] }
            ]
        }

        function test_states(data) {
            const view = makeView(data.settings)
            const face = named(view, "cardFace")
            if (data.width > 0)
                compare(face.width, data.width)
            else
                compare(face.height, 28)
            compare(view.implicitWidth, face.width + 24)
            compare(view.implicitHeight, face.height + 24)
            compare(view.cardRect, Qt.rect(12, 12, face.width, face.height))
            for (const name of data.visible)
                verify(shown(named(view, name)), name + " shows")
            for (const name of data.hidden) {
                const item = findChild(view, name)
                verify(!item || !shown(item), name + " is hidden")
            }
            compare(view.Accessible.name, "Vesko meeting recorder")
            plainTextEverywhere(view)
            grabImage(view).save(CardRenders.folder + "/meeting-card-" + data.tag + ".png")
        }

        function test_prompt_texts_data() {
            return [
                { tag: "signed in", signedIn: true, label: "Start recording", dot: true },
                { tag: "signed out", signedIn: false, label: "Open Vesko", dot: false }
            ]
        }

        function test_prompt_texts(data) {
            const view = makeView({ signedIn: data.signedIn, promptTitle: "<b>Zoom</b>" })
            compare(named(view, "promptTitle").text, "<b>Zoom</b>")
            compare(named(view, "primaryText").text, data.label)
            compare(named(view, "primaryButton").Accessible.name, data.label)
            compare(shown(named(view, "recordDot")), data.dot)
            compare(named(view, "closeButton").Accessible.name, "Not now")
        }

        // Each control sends its one call.
        function test_clicks_data() {
            const recording = { cardKind: MeetingCardModel.Recording }
            return [
                { tag: "primary", settings: {}, button: "primaryButton", call: "primaryAction" },
                { tag: "close", settings: {}, button: "closeButton", call: "perform 1" },
                { tag: "not now", settings: {}, button: "notNowButton", call: "perform 1" },
                { tag: "never ask", settings: { showsNeverAsk: true, neverAskText: "Never ask for Talk" },
                  button: "neverAskLink", call: "perform 2" },
                { tag: "stop", settings: recording, button: "stopButton", call: "perform 3" },
                { tag: "hide", settings: recording, button: "hideButton", call: "perform 6" },
                { tag: "keep recording",
                  settings: { cardKind: MeetingCardModel.Recording, hasCountdown: true,
                              countdownText: "Meeting ended · saving in 3s" },
                  button: "countdown", call: "perform 4" },
                { tag: "allow in settings",
                  settings: { cardKind: MeetingCardModel.Recording, systemAudioLooksBlocked: true },
                  button: "blockedNotice", call: "openAudioCaptureSettings" },
                { tag: "open vesko", settings: { cardKind: MeetingCardModel.Saving },
                  button: "openVeskoLink", call: "perform 5" },
                { tag: "pill", settings: { cardKind: MeetingCardModel.Recording, isCompact: true },
                  button: "pill", call: "pillClicked" }
            ]
        }

        function test_clicks(data) {
            const view = makeView(data.settings)
            let button = named(view, data.button)
            // A notice's link is the button inside it.
            if (data.button === "countdown" || data.button === "blockedNotice")
                button = named(button, "noticeLink")
            mouseClick(button)
            verify(view.card.calls.indexOf(data.call) >= 0,
                   "calls: " + JSON.stringify(view.card.calls))
        }

        function test_stop_is_disabled_unless_recording() {
            const view = makeView({ cardKind: MeetingCardModel.Recording, stopEnabled: false })
            const stop = named(view, "stopButton")
            verify(!stop.enabled)
            mouseClick(stop)
            compare(view.card.calls.indexOf("perform 3"), -1)
            compare(named(view, "hideButton").Accessible.name, "Hide recording controls")
        }

        function test_pointer_enters_and_leaves() {
            const view = makeView({ cardKind: MeetingCardModel.Recording })
            mouseMove(view, view.width / 2, view.height / 2)
            tryVerify(() => view.card.calls.indexOf("pointerEntered") >= 0)
            mouseMove(root, root.width - 2, root.height - 2)
            tryVerify(() => view.card.calls.indexOf("pointerLeft") >= 0)
        }

        // The clock keeps its width from second to second, in the card and in the pill: each digit
        // has a cell of one width.
        function test_elapsed_digits_keep_their_width_data() {
            return [{ tag: "card", compact: false, clock: "elapsed" },
                    { tag: "pill", compact: true, clock: "pillElapsed" }]
        }

        function test_elapsed_digits_keep_their_width(data) {
            const view = makeView({ cardKind: MeetingCardModel.Recording, isCompact: data.compact,
                                    elapsedText: "1:11" })
            const elapsed = named(view, data.clock)
            const narrow = elapsed.implicitWidth
            view.card.elapsedText = "8:08"
            waitForRendering(view)
            compare(elapsed.implicitWidth, narrow)
            compare(elapsed.Accessible.name, "8:08")
        }

        // Without a compositor there is no shadow to draw into the margin.
        function test_unshadowed_card_draws_no_shadow() {
            const view = makeView({}, false)
            compare(named(view, "cardShadow").layerCount, 0)
            const shadowed = makeView({}, true)
            compare(named(shadowed, "cardShadow").layerCount, 1)
            grabImage(view).save(CardRenders.folder + "/meeting-card-prompt-unshadowed.png")
        }
    }
}
