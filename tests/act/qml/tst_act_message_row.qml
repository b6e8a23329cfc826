import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// A message's row inside the real thread view: receipts and their retry, where reactions sit,
// and the links of a finished plan.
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

    TestCase {
        name: "ActMessageRow"
        when: windowShown

        function makeView(rows) {
            Fixture.reset(rows || [])
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            verify(view)
            tryVerify(() => view.thread.loaded)
            return view
        }
        function findAll(item, name, value, found) {
            found = found || []
            if (item[name] === value)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, value, found)
            return found
        }
        function rowOf(view, messageId) {
            let found = null
            tryVerify(() => {
                found = findAll(view.list.contentItem, "messageId", messageId)
                              .find(item => item.bubbleParts !== undefined) || null
                return found !== null
            })
            return found
        }
        function send(view, text) {
            const field = findChild(view.composer, "composerField")
            tryVerify(() => field.activeFocus)
            for (const c of text)
                keyClick(c)
            keyClick(Qt.Key_Return)
        }

        function test_aFailedMessageIsSentAgainFromItsRetryLine() {
            const view = makeView([])
            Fixture.agentAnswers("fail")
            send(view, "hi")
            tryVerify(() => Fixture.received("POST", "/api/agent").length === 1)
            const retry = findAll(view.list.contentItem, "objectName", "retry")
            tryVerify(() => retry.length === 1 && retry[0].visible, 3000)
            Fixture.agentAnswers("ack")
            mouseClick(retry[0])
            tryVerify(() => Fixture.received("POST", "/api/agent").length === 2)
            const [first, second] = Fixture.received("POST", "/api/agent")
            compare(second.messages.length, 1)
            // The same message, not a new one the service would store twice.
            compare(second.messages[0].id, first.messages[0].id)
            compare(second.messages[0].text, "hi")
            tryVerify(() => !retry[0].visible)
        }

        function test_onlyTheLastSentMessageWearsItsReceipt() {
            const view = makeView([])
            Fixture.agentAnswers("ack")
            // Each turn's end takes its time on a loaded machine (the sanitizer build among them).
            // The reply's bubble shows before its turn ends, and a message sent meanwhile would
            // interrupt that turn: the next one goes once it has ended.
            const turnEnded = count => view.thread.messages.count === count
                && view.thread.turns.phase === 0 // idle
            send(view, "one")
            tryVerify(() => turnEnded(2), 20000)
            send(view, "two")
            tryVerify(() => turnEnded(4), 20000)
            const shown = () => findAll(view.list.contentItem, "objectName", "receipt")
                .filter(item => item.visible && item.parent.visible)
            tryVerify(() => shown().length === 1)
            // It sits in the row of the message sent last.
            let item = shown()[0]
            while (item && item.bubbleParts === undefined)
                item = item.parent
            compare(item.bubbleParts[0].text, "two")
        }

        function test_reactionsSitOnTheirOwnPart_data() {
            return [
                { tag: "second part of a reply", more: { reactions: { "1": "👍" } },
                  text: "First part\n\nSecond part", badges: ["", "👍"], tile: "" },
                { tag: "only reaction of an older message", more: { reaction: "🔥" },
                  text: "Just one", badges: ["🔥"], tile: "" },
                // With an attachment, part 0 is the attachment: its reaction is on the tile.
                { tag: "the attachment's part", role: "user",
                  more: { reactions: { "0": "❤️", "1": "✅" },
                          attachments: [{ id: "att-1", kind: "file", name: "plan.pdf",
                                          mime: "application/pdf", size: 2400 }] },
                  text: "See the plan", badges: ["✅"], tile: "❤️" },
            ]
        }
        function test_reactionsSitOnTheirOwnPart(data) {
            const view = makeView([row("m-1", data.role || "vesko", 1, 0, data.text, data.more)])
            const message = rowOf(view, "m-1")
            const bubbles = findAll(message, "objectName", "bubble")
            compare(bubbles.length, data.badges.length)
            for (let i = 0; i < bubbles.length; ++i) {
                const badge = findChild(bubbles[i], "reactionBadge")
                compare(badge.visible ? badge.emoji : "", data.badges[i], "part " + i)
            }
            const stacks = findAll(message, "reaction", data.tile)
                .filter(item => item.attachments !== undefined && item.attachments.length > 0)
            compare(stacks.length, data.tile === "" ? 0 : 1)
        }

        function test_aFinishedPlanOpensOnlyWebLinks_data() {
            return [
                { tag: "https", url: "https://linear.app/example/issue/7", opens: true },
                { tag: "http", url: "http://example.com/a", opens: true },
                { tag: "javascript", url: "javascript:alert(1)", opens: false },
                { tag: "file", url: "file:///etc/passwd", opens: false },
                { tag: "ftp", url: "ftp://example.com/x", opens: false },
            ]
        }
        function test_aFinishedPlanOpensOnlyWebLinks(data) {
            const plan = {
                title: "Create tasks", sources: [], steps: [],
                output: { kind: "tasks", provider: "linear", items: [{ title: "Send the numbers" }] }
            }
            const view = makeView([row("m-1", "vesko", 1, 0, "Done.", {
                turn: { reply: "Done.", plan: plan }, planState: "done",
                doneInfo: { label: "Created 1 task", url: data.url }
            })])
            const message = rowOf(view, "m-1")
            tryVerify(() => findChild(message, "doneBubble") !== null)
            const chips = findAll(message, "external", true)
            for (const chip of chips) {
                if (chip.visible)
                    mouseClick(chip)
            }
            wait(50)
            compare(Fixture.opened(), data.opens ? [data.url] : [])
        }
    }
}
