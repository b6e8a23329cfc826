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
        id: sceneComponent
        Item {
            id: scene
            required property QtObject fixture
            property alias overlays: overlays
            property alias host: host
            property alias field: field
            anchors.fill: parent

            OverlayStack {
                id: overlays
                store: scene.fixture.store
            }
            // What holds the keyboard before an overlay opens.
            TextInput {
                id: field
                width: 200
                height: 20
                focus: true
            }
            OverlayHost {
                id: host
                anchors.fill: parent
                overlays: overlays
            }
        }
    }

    TestCase {
        name: "OverlayHost"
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

        function makeScene() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.seedNotes([{ id: "n-1", title: "Standup" }])
            const scene = makeView(sceneComponent, { fixture: fixture })
            scene.field.forceActiveFocus()
            return { store: fixture.store, scene: scene, fixture: fixture }
        }

        function layerViews(scene) {
            const views = []
            for (let i = 0; i < scene.host.children.length; ++i) {
                const layer = scene.host.children[i]
                if (layer.layerName !== undefined)
                    views.push(layer)
            }
            return views
        }

        function test_eachFlagShowsItsLayer_data() {
            return [
                { tag: "new note", flag: "isCreateOpen", layer: "newNote", card: "createNoteCard", name: "Create Note" },
                { tag: "settings", flag: "isSettingsOpen", layer: "settings", card: "settingsCard", name: "Settings" },
                { tag: "share", flag: "isShareOpen", layer: "share", card: "shareCard", name: "Share “Standup”" },
                { tag: "search", flag: "isSearchOpen", layer: "search", card: "searchCard", name: "" },
                { tag: "delete", flag: "isDeleteConfirmOpen", layer: "deleteNote", card: "deleteNoteDialog", name: "Delete note?" }
            ]
        }

        function test_eachFlagShowsItsLayer(data) {
            const made = makeScene()
            made.store[data.flag] = true
            const views = layerViews(made.scene)
            compare(views.length, 1)
            compare(views[0].layerName, data.layer)
            tryVerify(() => views[0].view !== null)
            const card = findChild(views[0].view, data.card)
            verify(card !== null)
            if (data.name !== "")
                compare(card.Accessible.name, data.name)
        }

        function test_escapeClosesTheTopmostAndFocusReturns() {
            const made = makeScene()
            made.store.isSettingsOpen = true
            made.store.isSearchOpen = true
            verify(!made.scene.field.activeFocus, "the palette took the keyboard")
            keyClick(Qt.Key_Escape)
            verify(!made.store.isSearchOpen)
            verify(made.store.isSettingsOpen)
            keyClick(Qt.Key_Escape)
            verify(!made.store.isSettingsOpen)
            tryVerify(() => made.scene.field.activeFocus, 1000, "the keyboard went back")
        }

        // Each modal closes with Escape when nothing inside it takes the key first.
        function test_escapeClosesAModal_data() {
            return [
                { tag: "new note", flag: "isCreateOpen" },
                { tag: "settings", flag: "isSettingsOpen" },
                { tag: "share", flag: "isShareOpen" }
            ]
        }

        function test_escapeClosesAModal(data) {
            const made = makeScene()
            made.store[data.flag] = true
            compare(layerViews(made.scene).length, 1)
            verify(!made.scene.field.activeFocus, "the card took the keyboard")
            keyClick(Qt.Key_Escape)
            verify(!made.store[data.flag])
            tryCompare(made.scene.overlays, "count", 0)
            tryVerify(() => made.scene.field.activeFocus, 1000, "the keyboard went back")
        }

        function test_theSettingsCloseByTheirButton() {
            const made = makeScene()
            made.store.isSettingsOpen = true
            const view = layerViews(made.scene)[0].view
            tryVerify(() => findChild(view, "closeButton") !== null)
            mouseClick(findChild(view, "closeButton"))
            verify(!made.store.isSettingsOpen)
            tryCompare(made.scene.overlays, "count", 0)
        }

        function test_aToastAndAnAlertLeaveTheKeyboardAlone() {
            const made = makeScene()
            made.fixture.showReadyAlert("n-1", "Standup")
            made.store.showToast("Saved", true)
            compare(layerViews(made.scene).length, 2)
            verify(made.scene.field.activeFocus)
            keyClick(Qt.Key_Escape)
            verify(made.store.hasToast, "Escape passes by a toast")
        }

        function test_placement_data() {
            return [
                { tag: "alert in the top-right corner", open: "alert", x: 1320 - 340 - 24, y: 24 },
                { tag: "toast near the bottom", open: "toast", centred: true, bottom: 840 - 30 }
            ]
        }

        function test_placement(data) {
            const made = makeScene()
            if (data.open === "alert")
                made.fixture.showReadyAlert("n-1", "Standup")
            else
                made.store.showToast("Saved", true)
            const view = layerViews(made.scene)[0].view
            tryVerify(() => view.width > 0)
            const at = view.mapToItem(made.scene, 0, 0)
            if (data.centred) {
                fuzzyCompare(at.x + view.width / 2, 660, 1)
                fuzzyCompare(at.y + view.height, data.bottom, 1)
            } else {
                compare(at.x, data.x)
                compare(at.y, data.y)
            }
        }

        function test_aboutOpensWithoutAWorkspace() {
            const made = makeScene()
            made.scene.overlays.store = null
            made.scene.overlays.openAbout()
            const views = layerViews(made.scene)
            compare(views.length, 1)
            compare(views[0].layerName, "about")
            keyClick(Qt.Key_Escape)
            compare(layerViews(made.scene).length, 0)
        }
    }
}
