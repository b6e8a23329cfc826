import QtQuick
import QtTest
import AskTestFixture
import Vesko.Ask

// The Ask tab over a real store and the loopback service: the widths it adapts at, the welcome
// composer's send rule, suggestions, Return and Shift+Return, an answer's phases and actions,
// one open menu at a time, the history panel (states, rename, delete, Escape in layers), the
// toast, Act mode and back, and service text shown as text.
Item {
    id: root
    width: 1100
    height: 760

    Component {
        id: tabComponent
        AskVeskoTabView {
            width: 1000
            height: 760
            store: Fixture.store
        }
    }

    function note(id, title) {
        return { id: id, title: title, createdAt: new Date().toISOString(), status: "ready",
                 summary: "About " + title, userId: "u-1", userEmail: "ada@example.com" }
    }

    function conversation(id, title, minutesAgo, preview) {
        return { id: id, mode: "ask", title: title, preview: preview || "",
                 lastMessageAt: new Date(Date.now() - minutesAgo * 60000).toISOString(),
                 createdAt: new Date(Date.now() - minutesAgo * 60000).toISOString() }
    }

    // The first item of that name that is on screen.
    function shown(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child.objectName === name)
                return child
            const found = shown(child, name)
            if (found)
                return found
        }
        return null
    }

    function all(item, name, into) {
        const found = into || []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name && child.visible)
                found.push(child)
            all(child, name, found)
        }
        return found
    }

    function ask(tab, text) {
        tab.model.sendText(text, Fixture.store)
        testCase.tryVerify(() => tab.model.chat.messages.count >= 2)
        testCase.tryVerify(() => !tab.model.chat.isAnswering, 5000)
    }

    TestCase {
        id: testCase
        name: "AskVeskoTab"
        when: windowShown

        // A tab in Ask mode: the mode is remembered across tabs, as it is across launches.
        function makeTab(properties) {
            const tab = createTemporaryObject(tabComponent, root, properties || {})
            tab.model.setMode("ask", true)
            return tab
        }

        function init() {
            Fixture.reset()
            Fixture.setNotes([note("n-1", "Design review"), note("n-2", "Hiring sync")])
        }

        function test_widths_data() {
            return [
                { tag: "768 is compact", width: 768, compact: true, panel: 360 },
                { tag: "769 is regular", width: 769, compact: false, panel: 360 },
                { tag: "narrow", width: 300, compact: true, panel: 300 }
            ]
        }

        function test_widths(data) {
            const tab = makeTab({ width: data.width })
            compare(tab.compact, data.compact)
            compare(findChild(tab, "suggestions").columns, data.compact ? 1 : 3)
            mouseClick(findChild(tab, "historyButton"))
            tryCompare(tab.model, "isHistoryOpen", true)
            compare(findChild(tab, "historyPanel").width, data.panel)
        }

        function test_welcomeSendRule() {
            const tab = makeTab()
            const send = findChild(tab, "sendButton")
            const requests = Fixture.chatRequests
            verify(!send.enabled)
            tab.model.chat.query = " \n "
            verify(!send.enabled)
            mouseClick(findChild(tab, "askInput"))
            keyClick(Qt.Key_Return)
            wait(100)
            compare(Fixture.chatRequests, requests)
            tab.model.chat.query = "x"
            verify(send.enabled)
        }

        function test_aSuggestionAsksItsOwnText() {
            Fixture.answerWith(["Here is ", "what happened."], 20)
            const tab = makeTab()
            tab.model.chat.query = "something else"
            const card = all(tab, "suggestionText")[1]
            mouseClick(card)
            tryVerify(() => findChild(tab, "conversation") !== null)
            tryVerify(() => !tab.model.chat.isAnswering, 5000)
            compare(shown(tab, "bubbleText").text, "List out my action items from the past week")
            compare(tab.model.chat.query, "")
        }

        function test_returnSendsAndShiftReturnBreaksTheLine() {
            Fixture.answerWith(["Done."], 10)
            const tab = makeTab()
            ask(tab, "First   question\n\nhere")
            compare(shown(tab, "bubbleText").text, "First question here")
            const input = findChild(tab, "askInput")
            tryVerify(() => input.activeFocus)
            const requests = Fixture.chatRequests
            keyClick("a")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick("b")
            compare(tab.model.chat.query, "a\nb")
            compare(Fixture.chatRequests, requests)
            keyClick(Qt.Key_Return)
            tryCompare(Fixture, "chatRequests", requests + 1)
            compare(tab.model.chat.query, "")
        }

        // The chat's composer grows a line at a time up to five, then scrolls.
        function test_theComposerGrowsToFiveLinesThenScrolls() {
            Fixture.answerWith(["Ok."], 5)
            const tab = makeTab()
            ask(tab, "Anything?")
            const field = findChild(tab, "askFieldScroll")
            const heights = []
            for (let lines = 1; lines <= 7; ++lines) {
                tab.model.chat.query = Array.from({ length: lines }, (_, i) => "line " + i).join("\n")
                waitForRendering(field)
                heights.push(field.height)
            }
            for (let i = 1; i < 5; ++i)
                verify(heights[i] > heights[i - 1] + 5, "line " + (i + 1) + ": " + heights)
            compare(heights[5], heights[4])
            compare(heights[6], heights[4])
            verify(field.contentHeight > field.height + 5)
        }

        function test_theScopeLineFollowsTheFilters() {
            Fixture.answerWith(["Ok."], 5)
            const tab = makeTab()
            ask(tab, "Anything?")
            const scope = findChild(tab, "scopeLine")
            compare(scope.Accessible.name, "Querying across: All Meetings (2) \u2022 Last 30 days")
            compare(findChild(scope, "scopeText").textFormat, Text.PlainText)
            tab.model.scope.toggleParticipant("Grace Hopper-Lovelace Jr")
            tab.model.scope.dateRange = "allTime"
            compare(scope.Accessible.name, "Querying across: All Meetings (0) \u2022 Grace Hopper-Lovel... \u2022 All time")
        }

        function test_anAnswerThinksStreamsAndSettles() {
            Fixture.answerWith(["Budget ", "is ", "approved."], 250)
            const tab = makeTab()
            tab.model.sendText("What about the budget?", Fixture.store)
            tryVerify(() => shown(tab, "avatarHeader") !== null)
            verify(shown(tab, "actionRow") === null)
            tryVerify(() => shown(tab, "statusHeader") !== null, 3000)
            tryVerify(() => shown(tab, "actionRow") !== null, 5000)
            verify(shown(tab, "avatarHeader") === null)

            mouseClick(shown(tab, "copyButton"))
            compare(Fixture.clipboardText(), "Budget is approved.")
            tryVerify(() => shown(tab, "copyButton").isActive)
        }

        function test_oneMenuAtATimeAndEscapeClosesIt() {
            Fixture.answerWith(["One."], 5)
            const tab = makeTab()
            ask(tab, "First?")
            ask(tab, "Second?")
            const more = all(tab, "moreButton")
            compare(more.length, 2)
            mouseClick(more[0])
            compare(tab.model.menuOpenIndex, 1)
            tryVerify(() => findChild(tab, "moreMenu").menuItem !== null)
            mouseClick(more[1])
            compare(tab.model.menuOpenIndex, 3)
            keyClick(Qt.Key_Escape)
            tryCompare(tab.model, "menuOpenIndex", -1)
            mouseClick(more[1])
            mouseClick(more[1])
            compare(tab.model.menuOpenIndex, -1)
        }

        function test_deleteTurnFromTheMenu() {
            Fixture.answerWith(["Gone soon."], 5)
            const tab = makeTab()
            ask(tab, "Keep?")
            ask(tab, "Drop?")
            const more = all(tab, "moreButton")[1]
            mouseClick(more)
            let item = null
            tryVerify(() => (item = findChild(findChild(more, "moreMenu").menuItem, "deleteTurnItem")) !== null)
            mouseClick(item)
            tryCompare(tab.model.chat.messages, "count", 2)
            compare(shown(tab, "bubbleText").text, "Keep?")
        }

        function test_historyStatesAndPlainTitles() {
            const title = "<img src=\"http://127.0.0.1:" + Fixture.watchPort + "/t.png\">"
            Fixture.serveConversations([conversation("c-1", title, 5, "**Bold** preview"),
                                        conversation("c-2", "Budget", 60 * 24 * 40)])
            const tab = makeTab()
            mouseClick(findChild(tab, "historyButton"))
            tryVerify(() => all(tab, "rowTitle").length === 2, 3000)
            const titles = all(tab, "rowTitle")
            compare(titles[0].text, title)
            compare(titles[0].textFormat, Text.PlainText)
            compare(all(tab, "rowPreview")[0].text, "Bold preview")
            tab.model.history.query = "  zzz  "
            tryVerify(() => shown(tab, "historyStatus") !== null)
            compare(shown(tab, "historyStatus").text, "No chats match \u201C  zzz  \u201D.")
            wait(200)
            compare(Fixture.watchHits, 0)
        }

        function test_renameByReturnAndByLeavingTheField() {
            Fixture.serveConversations([conversation("c-1", "Weekly sync", 5),
                                        conversation("c-2", "Hiring", 10)])
            const tab = makeTab()
            mouseClick(findChild(tab, "historyButton"))
            tryVerify(() => all(tab, "rowTitle").length === 2, 3000)
            tryVerify(() => findChild(tab, "historySearch").activeFocus)

            tab.model.history.beginRename("c-1")
            let field = null
            tryVerify(() => (field = shown(tab, "renameField")) !== null)
            tryVerify(() => field.activeFocus)
            field.selectAll()
            keyClick("Q")
            keyClick(Qt.Key_Return)
            tryVerify(() => Fixture.lastTitleSent() === "Q")
            tryCompare(tab.model.history, "renamingId", "")

            tab.model.history.beginRename("c-2")
            tryVerify(() => (field = shown(tab, "renameField")) !== null)
            tryVerify(() => field.activeFocus)
            keyClick("!")
            mouseClick(findChild(tab, "historySearch"))
            tryVerify(() => Fixture.lastTitleSent() === "Hiring!")
        }

        function test_escapeClosesTheInnermostFirst() {
            Fixture.serveConversations([conversation("c-1", "Weekly sync", 5),
                                        conversation("c-2", "Hiring", 10)])
            const tab = makeTab()
            mouseClick(findChild(tab, "historyButton"))
            tryVerify(() => all(tab, "rowTitle").length === 2, 3000)
            // The search takes focus shortly after the panel opens.
            tryVerify(() => findChild(tab, "historySearch").activeFocus)
            tab.model.history.beginRename("c-1")
            tryVerify(() => shown(tab, "renameField") !== null)
            tab.model.history.menuId = "c-2"
            keyClick(Qt.Key_Escape)
            compare(tab.model.history.menuId, "")
            compare(tab.model.history.renamingId, "c-1")
            keyClick(Qt.Key_Escape)
            compare(tab.model.history.renamingId, "")
            compare(Fixture.lastTitleSent(), "")
            verify(tab.model.isHistoryOpen)
            keyClick(Qt.Key_Escape)
            verify(!tab.model.isHistoryOpen)
        }

        function test_deletingTheChatOnScreenStartsANewOne() {
            Fixture.serveConversations([conversation("c-1", "Weekly sync", 5)])
            const tab = makeTab()
            mouseClick(findChild(tab, "historyButton"))
            tryVerify(() => all(tab, "rowTitle").length === 1, 3000)
            tab.model.history.deleteConversation("c-1", Fixture.store)
            tryVerify(() => Fixture.deletedIds().length === 1 && Fixture.deletedIds()[0] === "c-1")
            tryVerify(() => shown(tab, "historyStatus") !== null)
        }

        function test_theScrimClosesTheHistory() {
            const tab = makeTab()
            mouseClick(findChild(tab, "historyButton"))
            tryCompare(tab.model, "isHistoryOpen", true)
            tryCompare(findChild(tab, "historyScrim"), "opacity", 1)
            mouseClick(tab, 50, 400)
            tryCompare(tab.model, "isHistoryOpen", false)
        }

        function test_aNewToastTextPlaysAgain() {
            const tab = makeTab()
            tab.model.showToast("Copied to clipboard", 2)
            let first = null
            tryVerify(() => (first = findChild(tab, "tabToast").item) !== null)
            compare(findChild(first, "toastText").textFormat, Text.PlainText)
            tab.model.showToast("Copied to clipboard", 2)
            compare(findChild(tab, "tabToast").item, first)
            tab.model.showToast("Link copied to clipboard", 2)
            verify(findChild(tab, "tabToast").item !== first)
        }

        function test_actModeMakesANewThreadEachTime() {
            const tab = makeTab()
            tab.model.setMode("act", true)
            let act = null
            tryVerify(() => (act = findChild(tab, "actContent").item) !== null)
            const firstThread = act.thread
            verify(firstThread !== null)
            tab.model.setMode("ask", true)
            tryVerify(() => findChild(tab, "actContent").item === null)
            tab.model.setMode("act", true)
            tryVerify(() => findChild(tab, "actContent").item !== null)
            verify(findChild(tab, "actContent").item.thread !== firstThread)
        }
    }
}
