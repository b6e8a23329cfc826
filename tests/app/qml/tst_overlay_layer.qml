import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: stackComponent
        OverlayStack {}
    }
    Component {
        id: layerComponent
        OverlayLayer {
            width: 1000
            height: 700
        }
    }
    Component {
        id: fieldComponent
        TextInput {
            width: 100
            height: 20
        }
    }

    TestCase {
        name: "OverlayLayer"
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

        function test_viewsAndFocus_data() {
            return [
                { tag: "a modal takes the keyboard", layer: "settings", placement: OverlayStack.Fill, focus: true },
                { tag: "About takes the keyboard", layer: "about", placement: OverlayStack.Fill, focus: true },
                { tag: "the wait for a sign-in takes the keyboard", layer: "webAuth", placement: OverlayStack.Fill, focus: true },
                { tag: "a toast leaves it", layer: "toast", placement: OverlayStack.BottomCentre, focus: false }
            ]
        }

        function test_viewsAndFocus(data) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.store.showToast("Saved", true)
            const overlays = createTemporaryObject(stackComponent, root, { store: fixture.store })
            const field = createTemporaryObject(fieldComponent, root)
            field.forceActiveFocus()
            const layer = createTemporaryObject(layerComponent, root, {
                overlays: overlays, layerName: data.layer, layerKey: "", placement: data.placement,
                takesFocus: data.focus
            })
            verify(layer.view !== null)
            compare(field.activeFocus, !data.focus)
            layer.destroy()
            tryVerify(() => field.activeFocus, 1000, "the keyboard is back where it was")
        }
    }
}
