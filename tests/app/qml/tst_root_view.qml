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
        id: signInComponent
        SignInFixture {}
    }
    Component {
        id: stackComponent
        OverlayStack {}
    }
    Component {
        id: viewComponent
        RootView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "RootView"
        when: windowShown

        // The view goes before the sign-in store it shows.
        property var views: []

        function cleanup() {
            while (views.length > 0)
                { const view = views.pop(); if (view) view.destroy() }
        }

        function test_phases() {
            const signIn = createTemporaryObject(signInComponent, root)
            const overlays = createTemporaryObject(stackComponent, root)
            const view = createTemporaryObject(viewComponent, root,
                                               { authentication: signIn.store, overlays: overlays })
            views.push(view)
            // The saved session is being looked up: the spinner, at the smaller minimum size.
            compare(view.minimumWidth, 640)
            compare(view.minimumHeight, 540)
            // Nothing saved: the sign-in screen, with the keyboard in its e-mail field.
            tryCompare(signIn.store, "phase", "signedOut", 10000)
            verify(!findChild(view, "restoringScreen").visible)
            const loader = findChild(view, "loginLoader")
            verify(loader.active)
            tryVerify(() => findChild(view, "emailField") !== null && findChild(view, "emailField").activeFocus)
            compare(view.store, null)
        }
    }
}
