import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 400
    height: 400

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: stackComponent
        OverlayStack {}
    }
    Component {
        id: accountComponent
        AccountPresentation {}
    }
    Component {
        id: popupComponent
        AccountPopup {}
    }

    TestCase {
        name: "AccountPopup"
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

        function makePopup(user) {
            const fixture = createTemporaryObject(fixtureComponent, root, user || {})
            const overlays = createTemporaryObject(stackComponent, root, { store: fixture.store })
            const account = createTemporaryObject(accountComponent, root, { store: fixture.store })
            overlays.toggleAccountMenu()
            const popup = makeView(popupComponent,
                                                { store: fixture.store, overlays: overlays, account: account })
            return { fixture: fixture, store: fixture.store, overlays: overlays, popup: popup }
        }

        function test_settingsOpensTheAccountPage_data() {
            return [
                { tag: "settings closed elsewhere", open: false, tab: "voice" },
                { tag: "settings open elsewhere", open: true, tab: "preferences" }
            ]
        }

        function test_settingsOpensTheAccountPage(data) {
            const made = makePopup()
            made.store.isSettingsOpen = data.open
            made.store.settingsTab = data.tab
            const loadsBefore = made.fixture.requestCount("/api/user/settings")
            mouseClick(findChild(made.popup, "settingsItem"))
            verify(!made.overlays.accountMenuOpen, "the popup closes first")
            verify(made.store.isSettingsOpen)
            compare(made.store.settingsTab, "account")
            tryVerify(() => made.fixture.requestCount("/api/user/settings") > loadsBefore)
        }

        function test_signOutClosesThePopup() {
            const made = makePopup()
            findChild(made.popup, "signOutItem").Accessible.pressAction()
            verify(!made.overlays.accountMenuOpen)
        }

        function test_theHeaderShowsTheAddressAsText_data() {
            return [
                { tag: "plain", email: "ada@example.com" },
                { tag: "markup", email: "<b>ada</b>@example.com" }
            ]
        }

        function test_theHeaderShowsTheAddressAsText(data) {
            const made = makePopup({ email: data.email })
            const email = findChild(made.popup, "popupEmail")
            compare(email.text, data.email)
            compare(email.textFormat, Text.PlainText)
            compare(findChild(made.popup, "avatarInitial").text, "A")
        }

        function test_itemsAreNamed() {
            const made = makePopup()
            compare(findChild(made.popup, "settingsItem").Accessible.name, "Settings")
            compare(findChild(made.popup, "signOutItem").Accessible.name, "Sign out")
        }
    }
}
