import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// The top of the thread: the greeting of a new thread and its suggestions, and a first page that
// failed, which is no new thread until a page arrives.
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

    TestCase {
        name: "ActThreadIntro"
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

        function test_aSuggestionGoesOutAsTheUsersMessage() {
            Fixture.reset([])
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            tryVerify(() => findChild(view.list.headerItem, "greeting") !== null)
            const text = "Turn my last meeting\u2019s action items into tasks"
            let chip = null
            tryVerify(() => (chip = findWhere(view.list.headerItem, "modelData", text)) !== null)
            mouseClick(chip)
            tryVerify(() => Fixture.received("POST", "/api/agent").length === 1)
            const sent = Fixture.received("POST", "/api/agent")[0].messages
            compare(sent.length, 1)
            compare(sent[0].text, text)
            // The thread is no longer new.
            tryVerify(() => findChild(view.list.headerItem, "greeting") === null)
        }

        function test_aFailedFirstPageSaysSoUntilAPageArrives() {
            Fixture.reset([], "fail")
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            const line = findChild(view.list.headerItem, "listState")
            tryCompare(line, "text", "Couldn\u2019t load your conversation.")
            verify(!view.thread.loaded)
            compare(findChild(view.list.headerItem, "greeting"), null)
            compare(view.thread.messages.count, 0)

            // The app comes back to the front: the thread is asked again, and this time it comes.
            Fixture.serveThread([{ id: "m-1", conversationId: "act-u-1", seq: 1, role: "vesko",
                                   text: "Welcome back", createdAt: "2026-03-04T15:00:00.000Z" }])
            view.thread.refresh()
            tryVerify(() => view.thread.loaded)
            tryCompare(view.thread.messages, "count", 1)
            verify(line.text !== "Couldn\u2019t load your conversation.")
            compare(findChild(view.list.headerItem, "greeting"), null)
        }
    }
}
