import QtQuick
import QtTest
import AskTestFixture
import Vesko.Ask
import Vesko.Design

// The drawer over a real store: its context line, the composer's send rule, a question answered
// as it streams with the answer's buttons only once it settled, copy, a fresh chat and closing;
// an answer's first words fading in once, the field's edge following focus, a send button with
// nothing to send casting no shadow, and a question's lines spaced inside its bubble.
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

    Component {
        id: answerComponent
        DrawerAssistantMessage {
            width: 320
            store: Fixture.store
            model: AskVeskoDrawerRegistry.model(Fixture.store)
            index: 1
            text: "The plan is set."
        }
    }

    Component {
        id: bubbleComponent
        DrawerUserBubble {
            width: 320
        }
    }

    FontMetrics {
        id: questionMetrics
        font: Theme.appFont("Satoshi-Medium", 14)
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

        // The first words of an answer fade in and settle 2 pt up, once, as the first piece
        // arrives; under reduce motion they only fade. An answer that settles without streaming,
        // or one that ends its streaming, shows at once.
        function test_firstWordsFadeInOnce_data() {
            return [
                { tag: "first piece", from: "thinking", to: "streaming", reduceMotion: false,
                  fades: true, lifts: true },
                { tag: "first piece, reduce motion", from: "thinking", to: "streaming",
                  reduceMotion: true, fades: true, lifts: false },
                { tag: "settled without streaming", from: "thinking", to: "settled",
                  reduceMotion: false, fades: false, lifts: false },
                { tag: "streaming ends", from: "streaming", to: "settled", reduceMotion: false,
                  fades: false, lifts: false }
            ]
        }

        function test_firstWordsFadeInOnce(data) {
            const message = createTemporaryObject(answerComponent, root,
                                                  { phase: data.from, reduceMotion: data.reduceMotion })
            const answer = findChild(message, "answer")
            waitForRendering(message)
            compare(answer.opacity, 1)
            compare(answer.transform[0].y, 0)
            message.phase = data.to
            // Right after the change, before a frame has run the animation.
            compare(answer.opacity < 1, data.fades)
            compare(answer.transform[0].y > 0, data.lifts)
            tryVerify(() => answer.opacity === 1 && answer.transform[0].y === 0)
        }

        function test_fieldEdgeFollowsFocus() {
            Fixture.setNotes([note("n-1", "Design review")])
            const drawer = createTemporaryObject(drawerComponent, root)
            const input = findChild(drawer, "askInput")
            const halo = findChild(drawer, "focusHalo")
            const edge = findChild(drawer, "fieldBorder")
            compare(halo.opacity, 0)
            compare(edge.border.color, Theme.border)
            mouseClick(input)
            verify(input.activeFocus)
            // The edge eases into the accent with the halo.
            if (!Theme.reduceMotion)
                verify(!Qt.colorEqual(edge.border.color, Theme.accent))
            tryCompare(halo, "opacity", 1)
            tryCompare(edge.border, "color", Theme.accent)
            input.focus = false
            tryCompare(halo, "opacity", 0)
            tryCompare(edge.border, "color", Theme.border)
            compare(edge.opacity, 1)
        }

        function test_sendShadowOnlyWithSomethingToSend_data() {
            return [
                { tag: "empty", query: "", shadow: false },
                { tag: "white space", query: "  ", shadow: false },
                { tag: "a question", query: "Why?", shadow: true }
            ]
        }

        function test_sendShadowOnlyWithSomethingToSend(data) {
            Fixture.setNotes([note("n-1", "Design review")])
            const drawer = createTemporaryObject(drawerComponent, root)
            drawer.model.chat.query = data.query
            const send = findChild(drawer, "sendButton")
            const resting = findChild(send, "restingShadow")
            const lifted = findChild(send, "liftedShadow")
            compare(resting.visible || lifted.visible, data.shadow)
            const fill = findChild(send, "sendFill")
            mouseMove(send, send.width / 2, send.height / 2)
            // Under the pointer the lifted shadow takes over and the fill deepens, easing, and
            // only where there is a question.
            if (data.shadow && !Theme.reduceMotion)
                verify(!Qt.colorEqual(fill.color, Theme.inkStrong))
            tryCompare(fill, "color", data.shadow ? Theme.inkStrong : Theme.neutral900)
            tryCompare(lifted, "visible", data.shadow)
            tryCompare(resting, "visible", false)
            mouseMove(drawer, 5, 5)
            tryCompare(resting, "visible", data.shadow)
            tryCompare(lifted, "visible", false)
        }

        // The bubble keeps 10 pt above and below its text whatever its lines: the spacing goes
        // only between them.
        function test_questionLinesSpacedInsideTheBubble_data() {
            return [
                { tag: "one line", text: "Why?", lines: 1 },
                { tag: "two lines", text: "Why?\nAnd when?", lines: 2 },
                { tag: "wrapped", text: "What did we decide about the launch date and who owns the follow-up with the design team?", lines: 0 }
            ]
        }

        function test_questionLinesSpacedInsideTheBubble(data) {
            const bubble = createTemporaryObject(bubbleComponent, root, { text: data.text })
            const question = findChild(bubble, "questionText")
            compare(question.text, data.text)
            const lines = question.lineCount
            if (data.lines > 0)
                compare(lines, data.lines)
            else
                verify(lines > 1)
            const box = question.parent
            // Qt rounds each line up to a whole point.
            fuzzyCompare(box.height - 20, lines * questionMetrics.height + (lines - 1) * 4.9, lines)
            compare(bubble.implicitHeight, box.height + 14)
        }
    }
}
