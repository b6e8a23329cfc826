import QtQuick
import QtTest
import AskTestFixture
import Vesko.Ask

// The drawer over a real store: its context line, the composer's send rule, a question answered
// as it streams with the answer's buttons only once it settled, copy, a fresh chat and closing.
Item {
    id: root
    width: 500
    height: 700

    Component {
        id: drawerComponent
        AskVeskoDrawer {
            width: 359
            height: 700
            store: Fixture.store
        }
    }

    function note(id, title) {
        return { id: id, title: title, createdAt: "2026-03-04T10:00:00Z", status: "ready",
                 summary: "About " + title, userId: "u-1", userEmail: "ada@example.com" }
    }

    // The first item of that name that is on screen (rows keep hidden parts for the other role).
    function shown(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name && child.visible)
                return child
            const found = shown(child, name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "AskVeskoDrawer"
        when: windowShown

        function init() {
            Fixture.reset()
        }

        function test_contextLine_data() {
            return [
                { tag: "no note", notes: [], title: "Selected Note" },
                { tag: "untitled note", notes: [note("n-1", "")], title: "Selected Note" },
                { tag: "a note", notes: [note("n-1", "Design review")], title: "Design review" }
            ]
        }

        function test_contextLine(data) {
            Fixture.setNotes(data.notes)
            const drawer = createTemporaryObject(drawerComponent, root)
            compare(findChild(drawer, "contextTitle").text, data.title)
            compare(findChild(drawer, "contextTitle").textFormat, Text.PlainText)
        }

        function test_sendNeedsTextAndNoAnswerRunning() {
            Fixture.setNotes([note("n-1", "Design review")])
            const drawer = createTemporaryObject(drawerComponent, root)
            const send = findChild(drawer, "sendButton")
            const requests = Fixture.chatRequests
            verify(!send.enabled)
            drawer.model.chat.query = "   "
            verify(!send.enabled)
            mouseClick(findChild(drawer, "askInput"))
            keyClick(Qt.Key_Return)
            wait(100)
            compare(Fixture.chatRequests, requests)
            compare(drawer.model.chat.query, "   ")
            drawer.model.chat.query = "Hi?"
            verify(send.enabled)
        }

        function test_aQuestionStreamsAndSettles() {
            Fixture.setNotes([note("n-1", "Design review")])
            Fixture.answerWith(["The **plan** ", "is set.\n\n- one\n- two"], 150)
            const drawer = createTemporaryObject(drawerComponent, root)
            const input = findChild(drawer, "askInput")
            mouseClick(input)
            verify(input.activeFocus)
            // The greeting has its buttons like any settled answer.
            verify(shown(drawer, "copyButton") !== null)
            for (const key of "What")
                keyClick(key)
            compare(drawer.model.chat.query, "What")
            keyClick(Qt.Key_Return)
            verify(drawer.model.chat.isAnswering)
            verify(!findChild(drawer, "sendButton").enabled)
            // While it streams the answer shows no buttons; once settled, they show.
            tryVerify(() => drawer.model.chat.messages.count === 2)
            compare(shown(drawer, "copyButton"), null)
            tryVerify(() => !drawer.model.chat.isAnswering, 5000)
            tryVerify(() => shown(drawer, "copyButton") !== null)
            const copy = shown(drawer, "copyButton")
            compare(copy.Accessible.name, "Copy response")
            mouseClick(copy)
            compare(Fixture.clipboardText(), "The **plan** is set.\n\n- one\n- two")
            compare(copy.Accessible.description, "Copied")
            compare(Fixture.store.toastText, "Response copied to clipboard")

            mouseClick(findChild(drawer, "newChatButton"))
            compare(drawer.model.chat.messages.count, 1)
            Fixture.store.isAskDrawerOpen = true
            mouseClick(findChild(drawer, "closeDrawerButton"))
            verify(!Fixture.store.isAskDrawerOpen)
        }
    }
}
