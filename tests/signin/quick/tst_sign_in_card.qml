import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn
import Vesko.SignIn.Testing

Item {
    id: window
    width: 600
    height: 600

    Component {
        id: cardComponent
        SignInCard {
            width: 440
            authentication: Testbed.store
        }
    }

    TestCase {
        name: "SignInCard"
        when: windowShown

        function makeCard(googleConfigured) {
            Testbed.reset(googleConfigured)
            const card = createTemporaryObject(cardComponent, window)
            waitForRendering(card)
            return card
        }

        function test_theFieldHasTheKeyboardAndReturnSends() {
            const card = makeCard(false)
            tryVerify(() => card.emailIsFocused)
            Testbed.stall("POST", "/api/auth/email/send-otp")
            keyClick(Qt.Key_A)
            compare(card.email, "a")
            card.email = "ada@example.com"
            keyClick(Qt.Key_Return)
            tryCompare(Testbed.store, "operation", "sendEmail")
            tryVerify(() => Testbed.requestCount("/api/auth/email/send-otp") === 1)
            compare(Testbed.lastBody("/api/auth/email/send-otp").email, "ada@example.com")
        }

        function test_controlsAreNamedForScreenReaders_data() {
            return [
                { tag: "google", name: "googleButton", label: "Continue with Google", role: Accessible.Button },
                { tag: "field", name: "emailField", label: "Email address", role: Accessible.EditableText },
                { tag: "switch", name: "staySignedIn", label: "Stay signed in", role: Accessible.CheckBox },
                { tag: "email button", name: "emailOutlinedButton", label: "Continue with Email", role: Accessible.Button },
                { tag: "title", name: "title", label: "Sign In", role: Accessible.Heading }
            ]
        }

        function test_controlsAreNamedForScreenReaders(data) {
            const card = makeCard(true)
            const control = findChild(card, data.name)
            compare(control.Accessible.name, data.label)
            compare(control.Accessible.role, data.role)
        }

        // Focused, the field's accent outline straddles its edge, a point outside it; at rest a
        // hairline lies inside the edge.
        function test_theFieldsOutlineFollowsItsFocus_data() {
            return [
                { tag: "focused", focused: true, width: 2, reach: 1, color: Theme.signInAccent },
                { tag: "at rest", focused: false, width: 1, reach: 0, color: Theme.signInBorder }
            ]
        }

        function test_theFieldsOutlineFollowsItsFocus(data) {
            const card = makeCard(true)
            const field = findChild(card, "emailField")
            const outline = findChild(card, "emailBorder")
            if (data.focused)
                field.forceActiveFocus()
            else
                findChild(card, "googleButton").forceActiveFocus(Qt.TabFocusReason)
            compare(field.activeFocus, data.focused)
            compare(outline.border.width, data.width)
            compare(String(outline.border.color), String(data.color))
            const box = outline.parent
            compare(outline.x, -data.reach)
            compare(outline.width, box.width + 2 * data.reach)
            compare(outline.height, box.height + 2 * data.reach)
        }

        function test_theStoresMessageShowsAsText() {
            const card = makeCard(false)
            Testbed.store.message = "<b>Nope</b>"
            const strip = findChild(card, "message")
            compare(strip.visible, true)
            compare(findChild(strip, "text").text, "<b>Nope</b>")
            compare(findChild(strip, "text").textFormat, Text.PlainText)
        }
    }
}
