import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// What the thread's controls say when the pointer rests on them: each shows its help beside it,
// in plain text.
Item {
    id: stage
    width: 900
    height: 760

    Component {
        id: replyBarComponent
        ActReplyBar { width: 400; quoteText: "Can you send the recap?"; quoteRole: "vesko" }
    }
    Component {
        id: replyQuoteComponent
        ActReplyQuote { width: 400; quoteText: "Can you send the recap?"; quoteRole: "user" }
    }
    Component {
        id: pillComponent
        ActTapbackPill {}
    }
    Component {
        id: addMenuComponent
        ActAddMenu {}
    }
    Component {
        id: fileCardComponent
        ActFileCard { attachment: ({ id: "att-1", kind: "file", name: "report.pdf", size: 2400000 }) }
    }
    Component {
        id: linkChipComponent
        ActLinkChip { title: "Open in Linear"; external: true }
    }
    Component {
        id: photoComponent
        ActAttachmentPhoto {
            attachment: ({ id: "att-2", kind: "image", name: "", width: 400, height: 300 })
            store: Fixture.store
        }
    }
    Component {
        id: tileComponent
        ActDraftTile {
            draftId: "draft-1"; kind: "image"; name: "beach.jpg"; size: 1; state: "ready"
            failure: ""; thumbnail: null
        }
    }
    Component {
        id: viewComponent
        ActThreadView {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    TestCase {
        name: "ActHoverHelp"
        when: windowShown

        // The help of a control: the bubble of its own tooltip, not of a control inside it.
        function helpOf(control) {
            if (control.objectName.endsWith("Help"))
                return findChild(control, "sideTooltip")
            for (let i = 0; i < control.children.length; ++i) {
                const item = control.children[i].item
                if (item && findChild(item, "sideTooltip"))
                    return findChild(item, "sideTooltip")
            }
            return null
        }
        function shownHelp(control) {
            mouseMove(control, control.width / 2, control.height / 2)
            const help = helpOf(control)
            verify(help, "a help for " + control)
            tryCompare(help, "opacity", 1)
            const title = findChild(help, "tooltipTitle")
            compare(title.textFormat, Text.PlainText)
            return title.text
        }

        function init() {
            Fixture.reset([])
        }

        function test_theViewsSayWhatTheyDo_data() {
            return [
                { tag: "reply bar", component: replyBarComponent, part: "cancelReply", help: "Cancel reply" },
                { tag: "reply quote", component: replyQuoteComponent, part: "replyQuote",
                  help: "Show the original message" },
                { tag: "tapback pill", component: pillComponent, part: "moreReactions", help: "More reactions" },
                { tag: "add menu", component: addMenuComponent, part: "uploadFiles",
                  help: "Upload photos or files" },
                { tag: "file card", component: fileCardComponent, part: "", help: "Open report.pdf" },
                { tag: "link chip", component: linkChipComponent, part: "", help: "Open in Linear" },
                { tag: "unnamed photo", component: photoComponent, part: "", help: "Open photo" },
                { tag: "draft's remove", component: tileComponent, part: "removeDraft", help: "Remove" },
            ]
        }
        function test_theViewsSayWhatTheyDo(data) {
            const view = createTemporaryObject(data.component, stage, { x: 40, y: 80 })
            verify(view)
            waitForRendering(view)
            const control = data.part === "" ? view : findChild(view, data.part)
            verify(control, data.part)
            compare(shownHelp(control), data.help)
        }

        // Over a draft's remove button only the button's help shows, not the tile's beside it.
        function test_theRemoveButtonsHelpAlone() {
            const tile = createTemporaryObject(tileComponent, stage, { x: 40, y: 80 })
            const tileHelp = helpOf(tile)
            compare(shownHelp(findChild(tile, "removeDraft")), "Remove")
            compare(tileHelp.opacity, 0)
        }

        function makeView() {
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            verify(view)
            tryVerify(() => findChild(view.composer, "composerField").activeFocus)
            // The buttons' row is placed when the window is next drawn.
            waitForRendering(view)
            return view
        }

        function test_theComposersButtons_data() {
            return [
                { tag: "add", part: "addButton", help: "Add photos or files" },
                { tag: "dictate", part: "dictateHelp", help: "Dictate" },
                { tag: "send", part: "sendHelp", help: "Send" },
            ]
        }
        function test_theComposersButtons(data) {
            const view = makeView()
            compare(shownHelp(findChild(view.composer, data.part)), data.help)
        }

        // The help laid over the send button leaves it its hover and its click.
        function test_theSendButtonStillLightsAndSends() {
            const view = makeView()
            keyClick(Qt.Key_O)
            const send = findChild(view.composer, "sendButton")
            mouseMove(send, send.width / 2, send.height / 2)
            tryVerify(() => send.lit)
            mouseClick(send)
            tryVerify(() => Fixture.received("POST", "/api/agent").length === 1)
        }

        // Sent while a photo is still uploading, the message waits: the button, disabled, says so.
        function test_aWaitingSendSaysWhy() {
            Fixture.stallUploads()
            const view = makeView()
            view.thread.composer.addFileUrls(["file://" + Fixture.writePhoto("waiting.jpg", 200, 200)], false)
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_Return)
            tryVerify(() => view.thread.composer.sendWaiting, 5000)
            verify(!findChild(view.composer, "sendButton").enabled)
            compare(shownHelp(findChild(view.composer, "sendHelp")), "Sending when uploads finish")
        }
    }
}
