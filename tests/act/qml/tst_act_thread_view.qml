import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

Item {
    id: stage
    width: 900
    height: 760

    Component {
        id: viewComponent
        ActThreadView {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    function row(id, role, seq, minute, text, more) {
        const message = {
            id: id, conversationId: "act-u-1", seq: seq, role: role, text: text,
            createdAt: new Date(Date.UTC(2026, 2, 4, 15, minute)).toISOString()
        }
        for (const key in more || {})
            message[key] = more[key]
        return message
    }

    BubbleRest {
        id: rest
        test: testCase
    }

    TestCase {
        id: testCase
        name: "ActThreadView"
        when: windowShown

        function makeView(rows, page) {
            Fixture.reset(rows || [], page || "")
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            verify(view)
            return view
        }
        // The first item under `item` whose property `name` holds `value`, depth first.
        function findWhere(item, name, value) {
            if (item[name] === value)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const hit = findWhere(item.children[i], name, value)
                if (hit)
                    return hit
            }
            return null
        }
        function bubbleWithText(view, text) {
            let found = null
            tryVerify(() => {
                found = findWhere(view.list.contentItem, "objectName", "bubble")
                return found !== null
                    && findWhere(view.list.contentItem, "text", text) !== null
            })
            let item = findWhere(view.list.contentItem, "text", text)
            while (item && item.objectName !== "bubble")
                item = item.parent
            return item
        }

        function test_theLineAtTheTop_data() {
            return [
                { tag: "loading", page: "stall", line: "Loading your conversation…", intro: false },
                // A thread that failed to come is no new thread: no greeting over it.
                { tag: "failed", page: "fail", line: "Couldn’t load your conversation.", intro: false },
                { tag: "empty", page: "", line: "", intro: true },
            ]
        }
        function test_theLineAtTheTop(data) {
            const view = makeView([], data.page)
            const line = findChild(view.list.headerItem, "listState")
            tryCompare(line, "text", data.line)
            wait(50)
            compare(findChild(view.list.headerItem, "greeting") !== null, data.intro)
        }

        function test_messagesAreShownAsTheirOwnText() {
            const view = makeView([row("m-1", "vesko", 1, 0, "<b>Done</b> <img src=x>"),
                                   row("m-2", "user", 2, 1, "Thanks & <i>bye</i>")])
            const bubble = bubbleWithText(view, "<b>Done</b> <img src=x>")
            verify(bubble)
            compare(findChild(bubble, "bubbleText").textFormat, TextEdit.PlainText)
            verify(bubbleWithText(view, "Thanks & <i>bye</i>"))
            compare(findChild(view.list.headerItem, "listState").text,
                    "This is the beginning of your conversation with Vesko.")
        }

        // The thread's notices are the Ask tab's toast: the dark pill, with the alert sign before
        // an error; it comes when the thread has a notice and goes with it.
        function test_aNoticeShowsAsTheTabsToast_data() {
            return [
                { tag: "notice", isError: false },
                { tag: "error", isError: true },
            ]
        }
        function test_aNoticeShowsAsTheTabsToast(data) {
            const view = makeView([row("m-1", "vesko", 1, 0, "Hello")])
            tryVerify(() => view.thread.loaded)
            const toast = findChild(view, "toast")
            verify(!toast.item)
            view.thread.showToast("Draft copied", data.isError)
            tryVerify(() => toast.item !== null && toast.item.visible)
            compare(findChild(toast.item, "toastText").text, "Draft copied")
            compare(findChild(toast.item, "toastAlert").visible, data.isError)
            tryVerify(() => !toast.item, 5000)
        }

        function openMenuOn(view, bubble) {
            rest.waitUntilStill(view, bubble)
            mouseClick(bubble, 20, bubble.height / 2, Qt.RightButton)
            tryVerify(() => view.menu !== null)
        }

        function test_aReactionFromTheMenuReachesTheService() {
            const view = makeView([row("m-1", "vesko", 1, 0, "Booked for Friday")])
            const bubble = bubbleWithText(view, "Booked for Friday")
            openMenuOn(view, bubble)
            const pill = findChild(view, "tapbackPill")
            tryVerify(() => pill && pill.visible)
            const heart = findWhere(pill, "emoji", "❤️")
            mouseClick(heart)
            tryCompare(view, "menu", null)
            tryVerify(() => Fixture.received("PATCH", "/api/agent/messages/m-1").length === 1)
            const body = Fixture.received("PATCH", "/api/agent/messages/m-1")[0]
            compare(body.reaction, "❤️")
            compare(body.part, 0)
        }

        function test_aReplyFromTheMenuGoesOutWithItsQuote() {
            const view = makeView([row("m-1", "vesko", 1, 0, "Which day works?")])
            const bubble = bubbleWithText(view, "Which day works?")
            openMenuOn(view, bubble)
            mouseClick(findChild(view, "menu-Reply"))
            const bar = findChild(view.composer, "replyBar")
            tryVerify(() => bar.visible)
            compare(findChild(bar, "replyTitle").text, "Replying to Vesko")

            const field = findChild(view.composer, "composerField")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_F)
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_Return)
            tryVerify(() => Fixture.received("POST", "/api/agent").length === 1)
            const sent = JSON.stringify(Fixture.received("POST", "/api/agent")[0])
            verify(sent.indexOf("\"fri\"") >= 0, sent)
            verify(sent.indexOf("m-1") >= 0, sent)
            tryVerify(() => !bar.visible)
        }

        function test_theHeaderShrinksOnceScrolledAndTheBottomMarksSeen() {
            const rows = []
            for (let i = 0; i < 40; ++i)
                rows.push(row("m-" + i, i % 2 ? "user" : "vesko", i + 1, i, "Message number " + i))
            const view = makeView(rows)
            tryVerify(() => view.thread.loaded && view.list.contentHeight > view.list.height)
            // The first page shows its end.
            tryVerify(() => view.thread.scroll.isAtBottom)
            verify(view.headerCompact)
            // Scrolled to the very top, the header's room included.
            view.list.contentY = view.list.originY - view.list.topMargin
            tryVerify(() => !view.headerCompact)
            verify(!view.thread.scroll.isAtBottom)
        }

        function test_aReaderAtTheBottomStaysThereWhenTheLastRowGrows_data() {
            return [
                { tag: "at the bottom", scrolledUp: false, grow: "row" },
                { tag: "scrolled up", scrolledUp: true, grow: "row" },
                { tag: "the composer grows", scrolledUp: false, grow: "composer" },
            ]
        }
        function test_aReaderAtTheBottomStaysThereWhenTheLastRowGrows(data) {
            const rows = []
            for (let i = 0; i < 40; ++i)
                rows.push(row("m-" + i, i % 2 ? "user" : "vesko", i + 1, i, "Message number " + i))
            const view = makeView(rows)
            const list = view.list
            tryVerify(() => view.thread.loaded && view.thread.scroll.isAtBottom)
            // The first page's own trips to the end are over.
            waitForRendering(list)
            wait(50)
            if (data.scrolledUp) {
                list.contentY -= 300
                tryVerify(() => !view.thread.scroll.isAtBottom)
            }
            const before = list.contentY
            let last = null
            tryVerify(() => (last = list.itemAtIndex(list.count - 1)) !== null)
            if (data.grow === "row") {
                // As a plan card does when it arrives under its reply.
                last.height += 240
            } else {
                const listHeight = list.height
                view.composer.field.text = "One\nTwo\nThree\nFour\nFive\nSix"
                tryVerify(() => list.height < listHeight - 60)
            }
            const lastBottom = () => last.mapToItem(list, 0, last.height).y
            if (data.scrolledUp) {
                waitForRendering(list)
                wait(50)
                compare(list.contentY, before)
                verify(!view.thread.scroll.isAtBottom)
                verify(lastBottom() > list.height + 200)
            } else {
                tryVerify(() => view.thread.scroll.isAtBottom && lastBottom() <= list.height)
                verify(list.contentY > before + 60)
            }
        }

        function test_returnKeys_data() {
            return [
                { tag: "shift-return breaks the line", modifiers: Qt.ShiftModifier, sends: false },
                { tag: "return sends", modifiers: Qt.NoModifier, sends: true },
            ]
        }
        function test_returnKeys(data) {
            const view = makeView([])
            const field = findChild(view.composer, "composerField")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_Return, data.modifiers)
            wait(100)
            compare(Fixture.received("POST", "/api/agent").length === 1, data.sends)
            compare(view.thread.composer.text, data.sends ? "" : "h\n")
        }

        function test_returnWhileAnInputMethodComposesIsLeftToIt() {
            const view = makeView([])
            const field = findChild(view.composer, "composerField")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_K)
            Fixture.compose(field, "にほ")
            compare(field.preeditText, "にほ")
            keyClick(Qt.Key_Return)
            wait(100)
            compare(Fixture.received("POST", "/api/agent").length, 0)
        }

        function test_escapeUndoesOneThingAtATime() {
            const view = makeView([row("m-1", "vesko", 1, 0, "Hello there")])
            const bubble = bubbleWithText(view, "Hello there")
            view.thread.reply("m-1")
            view.selectableId = "m-1"
            openMenuOn(view, bubble)
            // Opening the menu on the message being selected keeps its selection.
            compare(view.selectableId, "m-1")
            keyClick(Qt.Key_Escape)
            compare(view.menu, null)
            compare(view.selectableId, "m-1")
            keyClick(Qt.Key_Escape)
            compare(view.selectableId, "")
            verify(view.thread.composer.isReplying)
            findChild(view.composer, "composerField").forceActiveFocus()
            keyClick(Qt.Key_Escape)
            verify(!view.thread.composer.isReplying)
        }
    }
}
