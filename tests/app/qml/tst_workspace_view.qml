import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 1320
    height: 840

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: stackComponent
        OverlayStack {}
    }
    Component {
        id: viewComponent
        WorkspaceView {
            width: 1320
            height: 840
        }
    }

    TestCase {
        name: "WorkspaceView"
        when: windowShown

        // Views go before the fixtures they show: a store never disappears under its view.
        property var views: []

        function makeView(component, properties) {
            const view = createTemporaryObject(component, root, properties)
            views.push(view)
            return view
        }

        function cleanup() {
            while (views.length > 0)
                { const view = views.pop(); if (view) view.destroy() }
        }

        function makeWorkspace() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.seedNotes([{ id: "n-1", title: "Standup" }, { id: "n-2", title: "Planning" }])
            const overlays = createTemporaryObject(stackComponent, root, { store: fixture.store })
            const view = makeView(viewComponent, { store: fixture.store, overlays: overlays })
            waitForRendering(view)
            return { fixture: fixture, store: fixture.store, overlays: overlays, view: view }
        }

        function test_tabContentsFollowTheStore_data() {
            return [
                { tag: "notes", tab: "notes", notes: true, actions: false, ask: false },
                { tag: "actions", tab: "actions", notes: false, actions: true, ask: false },
                { tag: "ask", tab: "ask", notes: false, actions: false, ask: true }
            ]
        }

        function test_tabContentsFollowTheStore(data) {
            const made = makeWorkspace()
            made.store.workspaceTab = data.tab
            compare(findChild(made.view, "notesTab").active, data.notes)
            compare(findChild(made.view, "actionsTab").active, data.actions)
            compare(findChild(made.view, "askTab").active, data.ask)
        }

        // What a left tab built is given back once its views are gone, once per change of tab
        // however quickly the tabs change.
        function test_aLeftTabIsReleased() {
            const made = makeWorkspace()
            const model = findChild(made.view, "workspaceModel")
            const released = createTemporaryQmlObject(
                "import QtTest; SignalSpy { signalName: 'leftTabReleased' }", root)
            released.target = model
            made.store.workspaceTab = "ask"
            made.store.workspaceTab = "actions"
            made.store.workspaceTab = "notes"
            released.wait(model.releaseDelayMs + 3000)
            compare(findChild(made.view, "askTab").item, null)
            compare(findChild(made.view, "actionsTab").item, null)
            wait(model.releaseDelayMs + 200)
            compare(released.count, 1)
        }

        // A modal over the content is given back likewise once it closes; a toast is not.
        function test_aClosedModalIsReleased() {
            const made = makeWorkspace()
            const model = findChild(made.view, "workspaceModel")
            const released = createTemporaryQmlObject(
                "import QtTest; SignalSpy { signalName: 'leftTabReleased' }", root)
            released.target = model
            made.store.isSettingsOpen = true
            tryVerify(() => made.overlays.coversContent)
            wait(model.releaseDelayMs + 200)
            compare(released.count, 0)
            made.store.isSettingsOpen = false
            verify(!made.overlays.coversContent)
            released.wait(model.releaseDelayMs + 3000)
            compare(released.count, 1)
        }

        function test_theAskDrawerStandsOnTheNotesTabOnly() {
            const made = makeWorkspace()
            made.store.isAskDrawerOpen = true
            verify(findChild(made.view, "askDrawer").visible)
            made.store.workspaceTab = "actions"
            tryVerify(() => findChild(made.view, "askDrawer") === null)
            made.store.workspaceTab = "notes"
            verify(findChild(made.view, "askDrawer").visible)
        }

        function test_theSidebarCollapsesToTheStrip_data() {
            return [
                { tag: "by its button", how: "button" },
                { tag: "by the store", how: "store" }
            ]
        }

        function test_theSidebarCollapsesToTheStrip(data) {
            const made = makeWorkspace()
            verify(findChild(made.view, "expandedSidebar").active)
            if (data.how === "button")
                mouseClick(findChild(made.view, "collapseButton"))
            else
                made.store.isSidebarCollapsed = true
            verify(made.store.isSidebarCollapsed)
            verify(findChild(made.view, "collapsedSidebar").active)
            tryCompare(findChild(made.view, "collapsedSidebar").parent, "width", 60, 2000)
        }

        // Titles from the service read as written in the notes list the workspace shows: markup
        // is not read, and an image in it is never fetched from the service's host.
        function test_noteTitlesAreText_data() {
            return [
                { tag: "bold", title: "<b>x</b>" },
                { tag: "an image from the service's host", title: "<img src=\"SERVER/x\">" },
                { tag: "a link", title: "<a href=\"https://example.com\">y</a>" }
            ]
        }

        function test_noteTitlesAreText(data) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const title = data.title.replace("SERVER", fixture.serverUrl)
            fixture.seedNotes([{ id: "n-1", title: title }])
            const overlays = createTemporaryObject(stackComponent, root, { store: fixture.store })
            const before = fixture.requestCount("/x")
            const view = makeView(viewComponent, { store: fixture.store, overlays: overlays })
            waitForRendering(view)
            let label = null
            tryVerify(() => (label = findChild(view, "rowTitle")) !== null, 2000, "the note's row")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, title)
            wait(200)
            compare(fixture.requestCount("/x"), before, "nothing was fetched for the title")
        }

        function test_createOpensTheNewNoteLayer() {
            const made = makeWorkspace()
            mouseClick(findChild(made.view, "createButton"))
            verify(made.store.isCreateOpen)
            compare(made.overlays.topLayer, "newNote")
        }
    }
}
