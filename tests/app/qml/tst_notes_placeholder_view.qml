import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: viewComponent
        NotesPlaceholderView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "NotesPlaceholderView"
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

        function rows(view) {
            const list = findChild(view, "notesList")
            const found = []
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const row = list.contentItem.children[i]
                if (row.noteId !== undefined)
                    found.push(row)
            }
            return found.sort((a, b) => a.y - b.y)
        }

        // Titles from the service are shown as they are written: markup is not read, and an image
        // in it is never fetched.
        function test_titlesAreText_data() {
            return [
                { tag: "bold", title: "<b>x</b>" },
                { tag: "an image from the service's host", title: "<img src=\"SERVER/x\">" },
                { tag: "a link", title: "<a href=\"https://example.com\">y</a>" }
            ]
        }

        function test_titlesAreText(data) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const title = data.title.replace("SERVER", fixture.serverUrl)
            fixture.seedNotes([{ id: "n-1", title: title }])
            const before = fixture.requestCount()
            const view = makeView(viewComponent, { store: fixture.store })
            waitForRendering(view)
            const row = rows(view)[0]
            const label = findChild(row, "rowTitle")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, title)
            compare(row.Accessible.name, title)
            wait(200)
            compare(fixture.requestCount(), before, "nothing was fetched for the title")
        }

        function test_rows_data() {
            return [
                { tag: "ready", status: "ready", subtitle: "Today · Mar 4" },
                { tag: "processing", status: "processing", subtitle: "Today · Mar 4 · processing" }
            ]
        }

        function test_rows(data) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.seedNotes([{ id: "n-1", title: "Standup", status: data.status, createdAt: "2026-03-04T10:00:00Z" },
                               { id: "n-2", title: "Planning", createdAt: "2026-03-03T10:00:00Z" }])
            const view = makeView(viewComponent, { store: fixture.store })
            waitForRendering(view)
            const found = rows(view)
            compare(found.length, 2)
            compare(findChild(found[0], "rowSubtitle").text, data.subtitle)
            compare(found[0].selected, false)
            mouseClick(found[1])
            tryCompare(fixture.store, "selectedNoteId", "n-2")
            tryCompare(found[1], "selected", true)
        }

        function test_emptyAndLoading() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const view = makeView(viewComponent, { store: fixture.store })
            const state = findChild(view, "notesState")
            verify(state.visible)
            compare(findChild(view, "notesHeading").Accessible.role, Accessible.Heading)
        }
    }
}
