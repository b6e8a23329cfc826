import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 600
    height: 300

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: alertComponent
        TranscriptionReadyAlertView {}
    }

    TestCase {
        name: "TranscriptionReadyAlertView"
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

        function makeAlert(title) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.seedNotes([{ id: "n-1", title: "Standup" }, { id: "n-2", title: "Planning" }])
            fixture.store.workspaceTab = "ask"
            fixture.showReadyAlert("n-2", title)
            const alert = makeView(alertComponent, { store: fixture.store, noteId: "n-2" })
            return { fixture: fixture, store: fixture.store, alert: alert }
        }

        function test_theTitleReadsAsText_data() {
            return [
                { tag: "plain", title: "Planning" },
                { tag: "markup", title: "<b>x</b><img src=\"http://127.0.0.1:9/x\">" }
            ]
        }

        function test_theTitleReadsAsText(data) {
            const made = makeAlert(data.title)
            const title = findChild(made.alert, "alertTitle")
            compare(title.text, data.title)
            compare(title.textFormat, Text.PlainText)
            compare(made.alert.Accessible.role, Accessible.AlertMessage)
            compare(made.alert.Accessible.description, data.title)
        }

        function test_buttons_data() {
            return [
                { tag: "open note", name: "openNoteButton", label: "Open note", tab: "notes", selected: "n-2" },
                { tag: "dismiss", name: "dismissAlertButton", label: "Dismiss", tab: "ask", selected: "" },
                { tag: "close", name: "closeAlertButton", label: "Dismiss notification", tab: "ask", selected: "" }
            ]
        }

        function test_buttons(data) {
            const made = makeAlert("Planning")
            const button = findChild(made.alert, data.name)
            compare(button.Accessible.name, data.label)
            mouseClick(button)
            tryCompare(made.store, "workspaceTab", data.tab)
            compare(made.store.selectedNoteId, data.selected)
            compare(made.alert.countdown.title, "", "the store's alert is gone")
        }

        function test_theBarShrinksWithTheCountdown() {
            const made = makeAlert("Planning")
            const bar = findChild(made.alert, "countdownBar")
            compare(bar.width, 340)
            made.fixture.advance(3500)
            fuzzyCompare(bar.width, 170, 1)
        }
    }
}
