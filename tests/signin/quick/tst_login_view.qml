import QtQuick
import QtTest
import Vesko.SignIn
import Vesko.SignIn.Testing

Item {
    id: window
    width: 800
    height: 700

    Component {
        id: viewComponent
        LoginView {
            anchors.fill: parent
            authentication: Testbed.store
        }
    }

    TestCase {
        name: "LoginView"
        when: windowShown

        property var view: null

        function makeView(googleConfigured) {
            Testbed.reset(googleConfigured)
            view = createTemporaryObject(viewComponent, window)
            verify(view)
            waitForRendering(view)
        }

        function child(name) {
            return findChild(view, name)
        }

        function typeEmail(text) {
            const field = child("emailField")
            field.forceActiveFocus()
            field.text = text
        }

        // Typing goes straight into the e-mail field when the screen opens, and again when the
        // user comes back from the code step.
        function test_theEmailFieldHasTheKeyboardOnOpening() {
            makeView(false)
            tryVerify(() => child("emailField").activeFocus)
            keyClick(Qt.Key_A)
            compare(child("emailField").text, "a")
        }

        function test_tabWalksTheCard() {
            makeView(true)
            tryVerify(() => child("emailField").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(child("emailOutlinedButton").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(child("staySignedIn").activeFocus, "round to the top of the card")
            keyClick(Qt.Key_Tab)
            verify(child("googleButton").activeFocus)
        }

        function test_theEmailButtonTakesItsFormFromTheField_data() {
            return [
                { tag: "empty", text: "", primary: false },
                { tag: "blanks only", text: "   ", primary: false },
                { tag: "one character", text: "a", primary: true }
            ]
        }

        function test_theEmailButtonTakesItsFormFromTheField(data) {
            makeView(false)
            typeEmail(data.text)
            compare(child("emailPrimaryButton").visible, data.primary)
            compare(child("emailOutlinedButton").visible, !data.primary)
        }

        function test_blanksAreStillSentForTheStoreToJudge() {
            makeView(false)
            typeEmail("   ")
            mouseClick(child("emailOutlinedButton"))
            tryCompare(Testbed.store, "message", "Enter a valid email address, such as name@example.com.")
            compare(child("message").visible, true)
            compare(Testbed.requestCount("/api/auth/email/send-otp"), 0)
        }

        function test_whileACodeIsSentEverythingWaits() {
            makeView(true)
            Testbed.stall("POST", "/api/auth/email/send-otp")
            typeEmail("Ada@Example.com")
            keyClick(Qt.Key_Return)
            tryCompare(Testbed.store, "operation", "sendEmail")
            const button = child("emailPrimaryButton")
            compare(button.visible, true)
            compare(button.text, "Sending code…")
            compare(button.loading, true)
            compare(button.enabled, false)
            compare(child("emailField").parent.enabled, false)
            compare(child("googleButton").enabled, false)
            compare(child("googleButton").opacity, 0.55)
            compare(child("staySignedIn").disabled, true)
            keyClick(Qt.Key_Return)
            tryVerify(() => Testbed.requestCount("/api/auth/email/send-otp") === 1)
            wait(50)
            compare(Testbed.requestCount("/api/auth/email/send-otp"), 1)
        }

        function test_googleWithoutConfigurationIsOfferedDisabled() {
            makeView(false)
            const google = child("googleButton")
            compare(google.visible, true)
            compare(google.enabled, false)
            compare(google.Accessible.description, "Google sign-in is not configured for this build")
        }

        function test_googleKeepsTheStoreBusyUntilItAnswers() {
            makeView(true)
            const google = child("googleButton")
            compare(google.enabled, true)
            compare(google.Accessible.description, "Signs in using your Google Account")
            mouseClick(google)
            tryCompare(Testbed.store, "operation", "google")
            compare(google.enabled, false)
            compare(child("emailOutlinedButton").enabled, false)
        }

        function test_theBrowserWaitCanBeGivenUp_data() {
            return [
                { tag: "Escape", escape: true },
                { tag: "Cancel button", escape: false }
            ]
        }

        // The browser never answers; the user gives up on it and signs in by e-mail at once.
        function test_theBrowserWaitCanBeGivenUp(data) {
            makeView(true)
            compare(child("browserWait").visible, false)
            mouseClick(child("googleButton"))
            tryCompare(Testbed.store, "operation", "google")
            const cancel = child("cancelGoogleButton")
            compare(child("browserWait").visible, true)
            tryVerify(() => cancel.activeFocus, 1000, "the keyboard goes to Cancel")

            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(cancel)

            compare(Testbed.store.operation, "")
            compare(Testbed.store.awaitingBrowser, false)
            compare(child("browserWait").visible, false)
            compare(child("message").visible, false)
            compare(child("googleButton").enabled, true)
            tryVerify(() => child("emailField").activeFocus)
            Testbed.reply("POST", "/api/auth/email/send-otp", 200, { success: true })
            for (const character of "a@b.co")
                keyClick(character)
            keyClick(Qt.Key_Return)
            tryCompare(Testbed.store, "phase", "emailCode")
            compare(Testbed.store.phaseEmail, "a@b.co")
            compare(Testbed.lastBody("/api/auth/email/send-otp").email, "a@b.co")
        }

        function test_theSwitchWritesStaySignedIn() {
            makeView(false)
            compare(Testbed.store.staySignedIn, true)
            mouseClick(child("staySignedIn"))
            compare(Testbed.store.staySignedIn, false)
        }

        function test_aDismissedMessageClearsTheStore() {
            makeView(false)
            Testbed.store.message = "Your session has expired. Please sign in again."
            const strip = child("message")
            compare(strip.visible, true)
            mouseClick(findChild(strip, "dismissButton"))
            compare(Testbed.store.message, "")
            compare(strip.visible, false)
        }

        function test_theCodeStepReplacesTheCard() {
            makeView(false)
            compare(child("legalFooter").visible, true)
            typeEmail("ada@example.com")
            Testbed.reply("POST", "/api/auth/email/send-otp", 200, { success: true })
            mouseClick(child("emailPrimaryButton"))
            tryCompare(Testbed.store, "phase", "emailCode")
            compare(Testbed.lastBody("/api/auth/email/send-otp").email, "ada@example.com")
            tryVerify(() => child("codeField") !== null)
            compare(child("legalFooter").visible, false)
            compare(child("email").text, "ada@example.com")

            mouseClick(child("backButton"))
            tryVerify(() => child("emailField") !== null)
            compare(child("emailField").text, "")
            tryVerify(() => child("emailField").activeFocus)
            compare(child("legalFooter").visible, true)
        }

        function test_theLegalLinksPointAtTheWebsite() {
            makeView(false)
            const footer = child("legalFooter")
            verify(footer.text.indexOf("href=\"https://vesko.ai/privacy\"") >= 0)
            verify(footer.text.indexOf("href=\"https://vesko.ai/terms\"") >= 0)
        }

        function test_aShortWindowScrolls() {
            makeView(false)
            window.height = 400
            const scroller = child("scroller")
            tryVerify(() => scroller.contentHeight >= 580)
            verify(scroller.contentHeight > scroller.height)
            window.height = 700
        }
    }
}
