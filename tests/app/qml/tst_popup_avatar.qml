import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 200
    height: 100

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: accountComponent
        AccountPresentation {}
    }
    Component {
        id: avatarComponent
        PopupAvatar {
            size: 34
            fontSize: 13
        }
    }

    TestCase {
        name: "PopupAvatar"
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

        function test_theInitialShowsUntilAPictureLoads_data() {
            return [
                { tag: "no picture", user: { displayName: "ada" }, initial: "A", loads: false },
                { tag: "no name", user: { displayName: undefined, email: "zoe@example.com" }, initial: "Z", loads: false },
                { tag: "the service's placeholder", user: { avatarUrl: "https://cdn.example.com/logo.svg" }, initial: "A", loads: false },
                { tag: "a picture that fails", user: { avatarUrl: "https://127.0.0.1:9/none.png" }, initial: "A", loads: true }
            ]
        }

        function test_theInitialShowsUntilAPictureLoads(data) {
            const fixture = createTemporaryObject(fixtureComponent, root, data.user)
            const account = createTemporaryObject(accountComponent, root, { store: fixture.store })
            const avatar = makeView(avatarComponent, { account: account })
            compare(findChild(avatar, "avatarInitial").text, data.initial)
            compare(avatar.imageURL.toString() !== "", data.loads)
            if (data.loads) {
                tryCompare(avatar, "failed", true, 5000)
                compare(avatar.imageURL.toString(), "")
            }
            verify(!findChild(avatar, "avatarImage").visible)
        }
    }
}
