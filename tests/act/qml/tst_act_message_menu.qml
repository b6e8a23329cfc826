import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// A bubble's right-click menu in the real thread view: where it opens, how it goes away, and
// what its actions do on the service and the clipboard.
Item {
    id: stage
    width: 900
    height: 760

    Item {
        id: shortStage
        width: 640
        height: 330
    }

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
        name: "ActMessageMenu"
        when: windowShown

        function makeView(rows) {
            Fixture.reset(rows || [])
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            verify(view)
            tryVerify(() => view.thread.loaded)
            return view
        }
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
        function findFirst(item, predicate) {
            if (predicate(item))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const hit = findFirst(item.children[i], predicate)
                if (hit)
                    return hit
            }
            return null
        }
        function bubbleWithText(view, text) {
            let item = null
            tryVerify(() => (item = findFirst(view.list.contentItem, candidate =>
                candidate.objectName === "bubble" && candidate.text === text
                && candidate.visible)) !== null)
            return item
        }
        // Right-clicks the bubble showing `text` once the list has settled; returns the bubble
        // and the menu's panel, once the menu has finished coming in.
        function openMenuOn(view, text) {
            const bubble = bubbleWithText(view, text)
            rest.waitUntilStill(view, bubble)
            mouseClick(bubble, 20, bubble.height / 2, Qt.RightButton)
            tryVerify(() => view.menu !== null)
            const panel = findChild(view, "menuPanel")
            tryVerify(() => panel && panel.visible && panel.opacity === 1 && panel.parent.scale === 1
                            && panel.parent.opacity === 1)
            return { bubble: bubble, panel: panel }
        }
        function sceneRect(item) {
            const p = item.mapToItem(null, 0, 0)
            return Qt.rect(p.x, p.y, item.width, item.height)
        }
        function inside(inner, outer) {
            return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5
                && inner.x + inner.width <= outer.x + outer.width + 0.5
                && inner.y + inner.height <= outer.y + outer.height + 0.5
        }
        function overlaps(a, b) {
            return a.x < b.x + b.width && b.x < a.x + a.width
                && a.y < b.y + b.height && b.y < a.y + a.height
        }

        // A bubble in the middle gets the pill above it and the panel below it; the last one,
        // just above the composer, gets the panel next to the click, never over the pill.
        function test_theMenuOpensBesideItsBubble_data() {
            return [
                { tag: "assistant bubble with room below", id: "m-2", text: "Message number 2", middle: true },
                { tag: "user bubble with room below", id: "m-1", text: "Message number 1", middle: true },
                { tag: "bubble at the bottom", id: "m-40", text: "Message number 40", middle: false },
            ]
        }
        function test_theMenuOpensBesideItsBubble(data) {
            const rows = []
            for (let i = 1; i <= (data.middle ? 3 : 40); ++i)
                rows.push(row("m-" + i, i % 2 ? "user" : "vesko", i, i, "Message number " + i))
            const view = makeView(rows)
            tryVerify(() => view.thread.scroll.isAtBottom)
            const opened = openMenuOn(view, data.text)
            const bubble = opened.bubble, panel = opened.panel
            const pill = findChild(view, "tapbackPill")
            tryVerify(() => pill.visible && pill.opacity === 1 && panel.opacity === 1)
            const b = sceneRect(bubble), p = sceneRect(panel), t = sceneRect(pill)
            compare(view.menu.messageId, data.id)
            verify(inside(t, Qt.rect(0, 0, stage.width, stage.height)), JSON.stringify(t))
            verify(!overlaps(p, t), JSON.stringify([p, t]))
            verify(inside(p, Qt.rect(0, 0, stage.width, stage.height)), JSON.stringify(p))
            // Aligned with the bubble's outer edge: leading for Vesko, trailing for the user.
            if (data.id === "m-1")
                fuzzyCompare(p.x + p.width, b.x + b.width, 1)
            else
                fuzzyCompare(p.x, b.x, 1)
            if (data.middle) {
                fuzzyCompare(t.y + t.height + 8, b.y, 1)
                fuzzyCompare(p.y, b.y + b.height + 8, 1)
            } else {
                // No room below: the panel comes up over the bubble, under the pill, which rises
                // off the bubble as far as the panel needs.
                verify(p.y < b.y + b.height + 8, JSON.stringify([p, b]))
                verify(p.y >= t.y + t.height + 8 - 1, JSON.stringify([p, t]))
                verify(t.y + t.height + 8 <= b.y + 1, JSON.stringify([t, b]))
            }
        }

        // Only the pill and the panel come in; the washed-out thread and the lifted bubble stay
        // exactly in place, so the bubble never jumps under the pointer.
        function test_theOverlayStaysInPlaceWhileTheMenuComesIn() {
            const view = makeView([row("m-1", "vesko", 1, 0, "Booked for Friday")])
            const bubble = bubbleWithText(view, "Booked for Friday")
            rest.waitUntilStill(view, bubble)
            mouseClick(bubble, 20, bubble.height / 2, Qt.RightButton)
            tryVerify(() => view.menu !== null)
            const overlay = findChild(view, "menuBackdrop").parent
            for (let i = 0; i < 5; ++i) {
                compare(overlay.scale, 1)
                compare(overlay.transform.length, 0)
                const at = overlay.mapToItem(view, 0, 0)
                compare(Qt.point(at.x, at.y), Qt.point(0, 0))
                wait(30)
            }
        }

        function test_aClickBesideTheMenuClosesItAndDoesNothing() {
            const view = makeView([row("m-1", "vesko", 1, 0, "Booked for Friday")])
            openMenuOn(view, "Booked for Friday")
            mouseClick(stage, stage.width - 20, stage.height / 2)
            tryCompare(view, "menu", null)
            compare(Fixture.received("PATCH", "/api/agent/messages").length, 0)
            compare(Fixture.received("DELETE", "/api/agent/messages").length, 0)
            verify(!view.thread.composer.isReplying)
        }

        // In a short window the last bubble sits low: the panel stays inside, Delete in reach.
        function test_inAShortWindowTheLastBubblesDeleteStaysInReach() {
            const rows = []
            for (let i = 1; i <= 11; ++i)
                rows.push(row("m-" + i, i % 2 ? "user" : "vesko", i, i, "Message number " + i))
            Fixture.reset(rows)
            const view = createTemporaryObject(viewComponent, shortStage,
                                               { thread: Fixture.newThread() })
            tryVerify(() => view.thread.loaded && view.thread.scroll.isAtBottom)
            const opened = openMenuOn(view, "Message number 11")
            const remove = findChild(view, "menu-Delete")
            verify(remove)
            const area = sceneRect(view)
            verify(inside(sceneRect(opened.panel), area),
                   JSON.stringify([sceneRect(opened.panel), area]))
            verify(inside(sceneRect(findChild(view, "tapbackPill")), area))
            mouseClick(remove)
            tryVerify(() => Fixture.received("DELETE", "/api/agent/messages/m-11").length === 1)
        }

        function test_deleteRemovesTheMessageOnTheServiceAndFromTheList() {
            const view = makeView([row("m-1", "vesko", 1, 0, "Hello"),
                                   row("m-2", "user", 2, 1, "Please forget this")])
            openMenuOn(view, "Please forget this")
            mouseClick(findChild(view, "menu-Delete"))
            tryVerify(() => Fixture.received("DELETE", "/api/agent/messages/m-2").length === 1)
            tryCompare(view.thread.messages, "count", 1)
            compare(view.thread.messages.indexOf("m-1"), 0)
            compare(Fixture.received("DELETE", "/api/agent/messages/m-1").length, 0)
        }

        function test_copyPutsTheWholeMessageOnTheClipboard() {
            const view = makeView([row("m-1", "vesko", 1, 0, "First part\n\nSecond part")])
            openMenuOn(view, "Second part")
            mouseClick(findChild(view, "menu-Copy"))
            tryCompare(view, "menu", null)
            compare(Fixture.clipboardText(), "First part\n\nSecond part")
        }
    }
}
