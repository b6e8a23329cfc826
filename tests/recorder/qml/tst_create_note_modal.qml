import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder
import Vesko.RecorderTest

// The whole modal over a real model, store and recorder: its states (each written as a picture
// under the build tree), its ways of closing, its Escape rules, and the import and record flows.
Item {
    id: root
    width: 760
    height: 860

    Component {
        id: fixtureComponent
        CreateNoteFixture {}
    }

    Component {
        id: modalComponent
        CreateNoteModal {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "CreateNoteModal"
        when: windowShown

        function make(tab) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            if (tab)
                fixture.model.tab = tab
            const modal = createTemporaryObject(modalComponent, root, { model: fixture.model })
            modal.forceActiveFocus()
            waitForRendering(modal)
            return { fixture: fixture, modal: modal }
        }

        function shoot(made, name) {
            wait(Theme.motion(450))
            waitForRendering(made.modal)
            grabImage(made.modal).save(made.fixture.screenshotDir + "/create-note-" + name + ".png")
        }

        function chips(modal) {
            const flow = findChild(modal, "chipFlow")
            const found = []
            for (let i = 0; i < flow.children.length; ++i) {
                const child = flow.children[i]
                if (child.chipId !== undefined)
                    found.push(child)
            }
            return found
        }

        // Each state, drawn: the tab, the error banner and the chips as the model has them.
        function test_states_data() {
            return [
                { tag: "import tab", tab: "importAudio", picture: "import", zone: true },
                { tag: "record tab idle", tab: "recordAudio", picture: "record-idle", zone: false },
                { tag: "error banner", tab: "importAudio", picture: "error-banner", zone: true,
                  error: "Unable to read <b>that</b> file." },
                { tag: "gallery template chip", tab: "importAudio", picture: "chips", zone: true,
                  chosen: ["tpl-9", "Sales Call Review"] }
            ]
        }

        function test_states(data) {
            const made = make(data.tab)
            if (data.error)
                made.fixture.model.errorMessage = data.error
            if (data.chosen)
                made.fixture.model.applyGalleryChoice(data.chosen[0], data.chosen[1])
            const zone = findChild(made.modal, "createNoteDropZone")
            const section = findChild(made.modal, "createNoteRecordingSection")
            compare(zone.visible, data.zone)
            compare(section.visible, !data.zone)
            compare(findChild(made.modal, "tab_importAudio").Accessible.selected, data.zone)
            compare(findChild(made.modal, "tab_recordAudio").Accessible.selected, !data.zone)
            const banner = findChild(made.modal, "createNoteErrorBanner")
            compare(banner !== null, data.error !== undefined)
            if (data.error)
                compare(findChild(banner, "errorMessage").textFormat, Text.PlainText)
            const shown = chips(made.modal)
            compare(shown.length, data.chosen ? 5 : 4)
            compare(shown[0].chipId, data.chosen ? data.chosen[0] : "default-summary")
            verify(shown[0].selected)
            compare(findChild(made.modal, "createNoteCard").Accessible.name, "Create Note")
            shoot(made, data.picture)
        }

        // With 400 points the card is 360 wide; with 1320 it is 500.
        function test_cardWidth_data() {
            return [{ tag: "narrow", width: 400, card: 360 }, { tag: "wide", width: 1320, card: 500 }]
        }

        function test_cardWidth(data) {
            const made = make()
            made.modal.width = data.width
            compare(findChild(made.modal, "createNoteCard").width, data.card)
        }

        function test_closing_data() {
            return [
                { tag: "close button", how: "button" },
                { tag: "backdrop click", how: "backdrop" },
                { tag: "Escape", how: "escape" }
            ]
        }

        function test_closing(data) {
            const made = make()
            verify(made.fixture.store.isCreateOpen)
            if (data.how === "button")
                mouseClick(findChild(made.modal, "createNoteClose"))
            else if (data.how === "backdrop")
                mouseClick(made.modal, 6, 6)
            else
                keyClick(Qt.Key_Escape)
            verify(!made.fixture.store.isCreateOpen)
        }

        // Escape leaves the modal to what lies over it: the gallery takes the key and closes
        // alone; the search palette closes by the workspace's own handling.
        function test_escapeWithSomethingAbove_data() {
            return [{ tag: "gallery", above: "gallery" }, { tag: "search palette", above: "search" }]
        }

        function test_escapeWithSomethingAbove(data) {
            const made = make()
            if (data.above === "gallery") {
                mouseClick(findChild(made.modal, "browseTemplates"))
                verify(made.fixture.model.isGalleryOpen)
                tryVerify(() => findChild(made.modal, "createNoteGallery") !== null)
                shoot(made, "gallery")
            } else {
                made.fixture.store.isSearchOpen = true
            }
            keyClick(Qt.Key_Escape)
            verify(made.fixture.store.isCreateOpen)
            verify(!made.fixture.model.isGalleryOpen)
        }

        function test_tabsAndChipsByKeyboardAndPointer() {
            const made = make("importAudio")
            mouseClick(findChild(made.modal, "tab_recordAudio"))
            compare(made.fixture.model.tab, "recordAudio")
            const minutes = chips(made.modal)[1]
            minutes.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(made.fixture.model.templateId, "meeting-minutes")
            verify(chips(made.modal)[1].selected)
            verify(!chips(made.modal)[0].selected)
        }

        // The open panel's file is measured, handed to the store with the template of the
        // moment, and the modal closes; a cancelled panel or a document does nothing.
        function test_importThroughThePanel_data() {
            return [
                { tag: "audio", file: "talk.wav", uploads: 1 },
                { tag: "cancelled", file: "", uploads: 0 },
                { tag: "a document", file: "minutes.txt", uploads: 0 }
            ]
        }

        function test_importThroughThePanel(data) {
            const made = make("importAudio")
            made.fixture.model.selectTemplate("brainstorm-session", "Brainstorm Session")
            made.fixture.model.errorMessage = "old"
            if (data.file.endsWith(".wav"))
                made.fixture.pickAnswer = made.fixture.writeWav(data.file)
            else if (data.file !== "")
                made.fixture.pickAnswer = made.fixture.writeText(data.file)
            mouseClick(findChild(made.modal, "createNoteDropZone"))
            compare(made.fixture.pickCount, 1)
            if (data.uploads === 0) {
                wait(300)
                verify(made.fixture.store.isCreateOpen)
                compare(made.fixture.uploadCount(), 0)
                return
            }
            compare(made.fixture.model.errorMessage, "")
            tryVerify(() => !made.fixture.store.isCreateOpen, 5000)
            tryVerify(() => made.fixture.uploadCount() === 1, 10000)
        }

        // Starting from the record tab closes the modal; opened again it shows the running
        // recording with the chips locked, and a stop with the modal's template closes it again.
        function test_recordStartAndStop() {
            const made = make("recordAudio")
            tryVerify(() => made.fixture.audioAvailable(), 5000,
                          "the audio server (run inside scripts/test-env)")
            made.fixture.model.selectTemplate("action-item-tracker", "Action Item Tracker")
            mouseClick(findChild(made.modal, "recordButton"))
            tryVerify(() => made.fixture.recorderPhase() === "recording", 10000)
            tryVerify(() => !made.fixture.store.isCreateOpen, 5000)
            made.fixture.store.isCreateOpen = true
            const button = findChild(made.modal, "recordButton")
            compare(button.Accessible.name, "Stop recording")
            verify(!chips(made.modal)[0].enabled)
            verify(!findChild(made.modal, "browseTemplates").enabled)
            tryVerify(() => findChild(made.modal, "recorderTime").Accessible.name !== "Recording time 0 minutes 0 seconds", 10000)
            // A recording of less than half a second of audio is dropped as empty; the audio comes
            // once the audio server has started the stream, on a loaded machine a while later.
            tryVerify(() => made.fixture.capturedSeconds() >= 1, 30000,
                      "a second of audio in the recording")
            shoot(made, "record-recording")
            mouseClick(button)
            tryVerify(() => !made.fixture.store.isCreateOpen, 10000)
            tryVerify(() => made.fixture.uploadCount() === 1, 30000, "the recording's upload")
            compare(made.fixture.lastUploadTemplate(), "action-item-tracker")
        }
    }
}
