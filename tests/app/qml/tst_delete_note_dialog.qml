import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: dialogComponent
        DeleteNoteDialog {}
    }

    TestCase {
        name: "DeleteNoteDialog"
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

        function makeDialog() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.seedNotes([{ id: "n-1", title: "Standup" }])
            fixture.store.isDeleteConfirmOpen = true
            const dialog = makeView(dialogComponent, { store: fixture.store })
            return { store: fixture.store, dialog: dialog }
        }

        function test_closing_data() {
            return [
                { tag: "cancel", how: "cancel" },
                { tag: "click beside the card", how: "outside" }
            ]
        }

        function test_closing(data) {
            const made = makeDialog()
            if (data.how === "cancel")
                mouseClick(findChild(made.dialog, "cancelButton"))
            else
                mouseClick(made.dialog, 10, 10)
            verify(!made.store.isDeleteConfirmOpen)
        }

        function test_aClickOnTheCardKeepsItOpen() {
            const made = makeDialog()
            const card = findChild(made.dialog, "deleteNoteDialog")
            mouseClick(card, 30, 10)
            verify(made.store.isDeleteConfirmOpen)
            compare(card.Accessible.name, "Delete note?")
            compare(findChild(made.dialog, "confirmButton").Accessible.name, "Delete note")
        }
    }
}
