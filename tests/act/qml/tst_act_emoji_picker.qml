import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// "More reactions" opens the emoji picker over the bubble; what is picked there reaches the
// service for the part that was clicked, and picking the shown reaction again takes it away.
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
        name: "ActEmojiPicker"
        when: windowShown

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
            let item = null
            tryVerify(() => (item = findWhere(view.list.contentItem, "text", text)) !== null)
            while (item && item.objectName !== "bubble")
                item = item.parent
            return item
        }

        function test_pickingFromTheWholeCatalogue_data() {
            return [
                // An emoji that is not among the quick six, on the second part of a reply.
                { tag: "a new reaction", reactions: {}, emoji: "🧡", sent: "🧡" },
                { tag: "the shown reaction again", reactions: { "1": "🧡" }, emoji: "🧡", sent: null },
            ]
        }
        function test_pickingFromTheWholeCatalogue(data) {
            Fixture.reset([row("m-1", "vesko", 1, 0, "Booked.\n\nAnything else?",
                               { reactions: data.reactions })])
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            const bubble = bubbleWithText(view, "Anything else?")
            rest.waitUntilStill(view, bubble)
            mouseClick(bubble, 20, bubble.height / 2, Qt.RightButton)
            tryVerify(() => view.menu !== null)
            verify(ActReactions.quickSet.indexOf(data.emoji) < 0)

            const pill = findChild(view, "tapbackPill")
            tryVerify(() => pill && pill.visible)
            mouseClick(findChild(pill, "moreReactions"))
            const picker = findChild(view, "emojiPicker")
            tryVerify(() => picker && picker.visible)
            verify(!findChild(view, "menuPanel").visible)
            const button = findWhere(picker, "emoji", data.emoji)
            verify(button)
            compare(button.selected, data.sent === null)
            // The catalogue scrolls; bring the button into view as a reader would.
            const scroll = findChild(picker, "emojiScroll")
            const at = button.mapToItem(scroll.contentItem, 0, 0)
            scroll.contentItem.contentY = Math.max(0, at.y - 20)
            wait(50)
            mouseClick(button)

            tryCompare(view, "menu", null)
            tryVerify(() => Fixture.received("PATCH", "/api/agent/messages/m-1").length === 1)
            const body = Fixture.received("PATCH", "/api/agent/messages/m-1")[0]
            compare(body.part, 1)
            compare(body.reaction, data.sent)
        }

        function test_escapeClosesThePickerWithoutReacting() {
            Fixture.reset([row("m-1", "vesko", 1, 0, "Booked.")])
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            const bubble = bubbleWithText(view, "Booked.")
            rest.waitUntilStill(view, bubble)
            mouseClick(bubble, 20, bubble.height / 2, Qt.RightButton)
            tryVerify(() => view.menu !== null)
            mouseClick(findChild(findChild(view, "tapbackPill"), "moreReactions"))
            tryVerify(() => findChild(view, "emojiPicker").visible)
            keyClick(Qt.Key_Escape)
            compare(view.menu, null)
            wait(50)
            compare(Fixture.received("PATCH", "/api/agent/messages").length, 0)
        }
    }
}
