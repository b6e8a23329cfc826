import QtQuick
import QtTest
import PlanTest
import Vesko.Act

// Plan cards in the thread screen's rows: a reply with a plan shows its card, the card's edits
// outlive its row when the list lets it go, and approving reaches the service.
Item {
    id: stage
    width: 900
    height: 760

    Component {
        id: viewComponent
        ActThreadView {
            anchors.fill: parent
            store: PlanThreadFixture.store
        }
    }

    function row(id, role, seq, text, more) {
        const message = {
            id: id, conversationId: "act-u-1", seq: seq, role: role, text: text,
            createdAt: new Date(Date.UTC(2026, 2, 4, 15, seq)).toISOString()
        }
        for (const key in more || {})
            message[key] = more[key]
        return message
    }

    function planRow(id, seq, state, more) {
        const plan = {
            title: "Post to Slack",
            sources: [{ noteId: "note-7", title: "Weekly sync", createdAt: "2026-03-02T09:00:00Z" }],
            steps: [{ label: "Read the notes", status: "done" },
                    { label: "Post the update", status: "needs_approval" }],
            output: { kind: "slack_message", text: "The beta ships on Monday.",
                      channel: { id: "C1", name: "general", type: "channel" } }
        }
        const made = { turn: { reply: "Here is the message.", plan: plan }, planState: state }
        for (const key in more || {})
            made[key] = more[key]
        return row(id, "vesko", seq, "Here is the message.", made)
    }

    TestCase {
        name: "ActPlanThread"
        when: windowShown

        function makeView(rows) {
            PlanThreadFixture.reset(rows)
            const view = createTemporaryObject(viewComponent, stage,
                                               { thread: PlanThreadFixture.newThread() })
            verify(view)
            tryVerify(() => view.thread.loaded)
            return view
        }
        // The slot of the message's row while the list holds that row; null otherwise.
        function slotOf(view, messageId) {
            const items = view.list.contentItem.children
            for (let i = 0; i < items.length; ++i) {
                const slot = findChild(items[i], "ActPlanCardSlot")
                if (slot && slot.messageId === messageId && items[i].visible)
                    return slot
            }
            return null
        }
        function shownCard(view, messageId) {
            let slot = null
            tryVerify(() => (slot = slotOf(view, messageId)) !== null && slot.item !== null
                      && slot.item.visible, 5000, "the card of " + messageId)
            waitForRendering(slot.item)
            return slot.item
        }
        // Items named so under `item` that show, depth first.
        function shownNamed(item, name, found) {
            found = found || []
            for (let i = 0; i < item.children.length; ++i) {
                const kid = item.children[i]
                if (!kid.visible)
                    continue
                if (kid.objectName === name)
                    found.push(kid)
                shownNamed(kid, name, found)
            }
            return found
        }
        function click(item) {
            verify(item && item.visible, "clickable")
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function test_theRowShowsThePlanByItsState_data() {
            return [
                { tag: "pending", state: "pending", card: true, opacity: 1, approve: true },
                { tag: "cancelled", state: "cancelled", card: true, opacity: 0.62, approve: false },
                // A done plan is its summary, under the reply.
                { tag: "done", state: "done", card: false },
            ]
        }
        function test_theRowShowsThePlanByItsState(data) {
            const more = data.state === "done"
                ? { doneInfo: { label: "Posted", confirmation: "Posted to #general." } } : {}
            const view = makeView([row("m-1", "user", 1, "Tell the team"),
                                   planRow("m-2", 2, data.state, more)])
            if (!data.card) {
                tryVerify(() => shownNamed(view.list.contentItem, "doneBubble").length === 1)
                compare(shownNamed(view.list.contentItem, "doneBubble")[0].text,
                        "Posted to #general.")
                const slot = slotOf(view, "m-2")
                verify(slot === null || slot.item === null)
                return
            }
            const card = shownCard(view, "m-2")
            compare(card.card.messageId, "m-2")
            compare(card.width, view.widths.cardWidth)
            compare(findChild(card, "planTitle").text, "Post to Slack")
            compare(card.opacity, data.opacity)
            tryCompare(findChild(card, "approveButton"), "visible", data.approve)
            // The user's message has no card.
            compare(slotOf(view, "m-1").item, null)
        }

        function test_anEditOutlivesItsRowAndApprovingSendsIt() {
            // Not the first row: the list keeps its current item, the first, whatever the scroll.
            const rows = [row("m-start", "user", 1, "Tell the team"), planRow("m-0", 2, "pending")]
            for (let i = 2; i < 80; ++i)
                rows.push(row("m-" + i, i % 2 ? "user" : "vesko", i + 1,
                              "Message number " + i + ", long enough to wrap onto a second line "
                              + "of the bubble in the thread's column."))
            const view = makeView(rows)
            // The first page shows its end; then the reader scrolls up to the plan.
            tryVerify(() => view.thread.scroll.isAtBottom && slotOf(view, "m-0") === null)
            wait(100)
            view.list.positionViewAtBeginning()
            let card = shownCard(view, "m-0")
            let edit = null
            tryVerify(() => (edit = findChild(card, "editButton")) !== null && edit.visible, 10000,
                      "the card's Edit button")
            click(edit)
            const area = findChild(findChild(card, "bodyEditor"), "editorArea")
            tryVerify(() => area.visible)
            area.forceActiveFocus()
            area.selectAll()
            keyClick(Qt.Key_Delete)
            for (const key of [Qt.Key_S, Qt.Key_O, Qt.Key_O, Qt.Key_N])
                keyClick(key)
            compare(area.text, "soon")

            // Far enough down that the list lets the card's row go, then back.
            view.list.positionViewAtEnd()
            tryVerify(() => slotOf(view, "m-0") === null, 5000, "the row let go")
            view.list.positionViewAtBeginning()
            card = shownCard(view, "m-0")
            verify(card.card.editing)
            const again = findChild(findChild(card, "bodyEditor"), "editorArea")
            compare(again.text, "soon")

            tryVerify(() => findChild(card, "approveButton").visible
                      && findChild(card, "approveButton").enabled)
            // The card's end in view, above the composer, whatever the rows above it take.
            view.list.positionViewAtIndex(view.thread.messages.indexOf("m-0"), ListView.End)
            waitForRendering(card)
            click(findChild(card, "approveButton"))
            tryVerify(() => PlanThreadFixture.received("POST", "/api/agent/messages/m-0",
                                                       "/execute").length === 1)
            const sent = PlanThreadFixture.received("POST", "/api/agent/messages/m-0", "/execute")[0]
            compare(sent.output.kind, "slack_message")
            compare(sent.output.text, "soon")
            // The service's answer turns the card into the done summary.
            tryVerify(() => slotOf(view, "m-0") === null || slotOf(view, "m-0").item === null)
        }

        function test_aSourceChipOpensItsNoteInTheNotesTab() {
            const view = makeView([planRow("m-1", 1, "pending")])
            const card = shownCard(view, "m-1")
            PlanThreadFixture.store.workspaceTab = "ask"
            let chip = null
            const sources = findChild(card, "sources")
            for (let i = 0; i < sources.children.length; ++i)
                if (sources.children[i].title === "Weekly sync")
                    chip = sources.children[i]
            click(chip)
            tryCompare(PlanThreadFixture.store, "selectedNoteId", "note-7")
            tryCompare(PlanThreadFixture.store, "workspaceTab", "notes")
        }
    }
}
