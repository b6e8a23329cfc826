import QtQuick
import QtTest
import Vesko.SignIn
import Vesko.SignIn.Testing

Item {
    id: window
    width: 488
    height: 640

    Component {
        id: viewComponent
        EmailVerificationView {
            width: 440
            authentication: Testbed.store
            email: Testbed.store.phaseEmail
        }
    }

    TestCase {
        name: "EmailVerificationView"
        when: windowShown

        property var view: null

        function init() {
            Testbed.reset()
            Testbed.arriveAtCodeStep("ada@example.com")
            compare(Testbed.store.phase, "emailCode")
            view = createTemporaryObject(viewComponent, window)
            verify(view)
            tryCompare(child("codeField"), "isFocused", true)
        }

        function child(name) {
            return findChild(view, name)
        }

        function verifyingShown() {
            return child("verifyingLabel").visible
        }

        function test_showsTheAddressAndFocusesTheCode() {
            compare(child("email").text, "ada@example.com")
            compare(child("codeField").activeIndex, 0)
        }

        function test_lettersNeverReachTheBoxes() {
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_3)
            compare(view.model.code, "123")
            compare(child("codeField").code, "123")
            compare(findChild(child("codeField"), "codeInput").text, "123")
            compare(Testbed.requestCount("/api/auth/email/verify-otp"), 0)
        }

        function test_digitsOfOtherScriptsAreTakenAsDigits() {
            child("codeField").code = "\u0661\u0662"
            compare(view.model.code, "12")
            compare(child("codeField").code, "12")
        }

        function test_theSixthDigitVerifiesOnce_data() {
            return [
                { tag: "pasted with a dash", typed: "123-456", sent: "123456" },
                { tag: "pasted with a space", typed: "123 456", sent: "123456" },
                { tag: "seven digits", typed: "1234567", sent: "123456" }
            ]
        }

        function test_theSixthDigitVerifiesOnce(data) {
            Testbed.stall("POST", "/api/auth/email/verify-otp")
            child("codeField").code = data.typed
            compare(view.model.code, data.sent)
            tryCompare(Testbed.store, "operation", "verifyEmail")
            compare(verifyingShown(), true)
            compare(child("codeField").isEnabled, false)
            compare(child("codeField").opacity, 0.6)
            compare(child("backButton").enabled, false)
            tryVerify(() => Testbed.requestCount("/api/auth/email/verify-otp") === 1)
            compare(Testbed.lastBody("/api/auth/email/verify-otp").code, data.sent)
            wait(50)
            compare(Testbed.requestCount("/api/auth/email/verify-otp"), 1)
        }

        function test_fiveDigitsStartNothing() {
            child("codeField").code = "12345"
            wait(50)
            compare(Testbed.requestCount("/api/auth/email/verify-otp"), 0)
            compare(Testbed.store.operation, "")
        }

        function test_aWrongCodeClearsTheFieldAndRefocuses() {
            Testbed.reply("POST", "/api/auth/email/verify-otp", 200,
                          { success: false, error: "That code is not right." })
            child("codeField").code = "000000"
            tryCompare(Testbed.store, "operation", "")
            compare(Testbed.store.message, "That code is not right.")
            compare(child("message").visible, true)
            compare(child("message").text, "That code is not right.")
            compare(child("codeField").code, "")
            compare(child("codeField").isFocused, true)
            tryCompare(child("codeField"), "activeIndex", 0)
            compare(Testbed.store.phase, "emailCode")
        }

        function test_dismissingTheMessageKeepsTheCode() {
            child("codeField").code = "12"
            Testbed.store.message = "Something"
            compare(child("message").visible, true)
            mouseClick(findChild(child("message"), "dismissButton"))
            compare(Testbed.store.message, "")
            compare(child("message").visible, false)
            compare(child("codeField").code, "12")
        }

        function test_resendCountsDown() {
            const button = child("resendButton")
            compare(findChild(child("resendButton"), "label").text, "Resend (60)")
            compare(button.Accessible.name, "Resend code, available in 60 seconds")
            compare(button.enabled, false)
            Testbed.advance(1000)
            compare(findChild(child("resendButton"), "label").text, "Resend (59)")
            Testbed.advance(58000)
            compare(findChild(child("resendButton"), "label").text, "Resend (1)")
            compare(button.Accessible.name, "Resend code, available in 1 seconds")
            Testbed.advance(1000)
            compare(findChild(child("resendButton"), "label").text, "Resend")
            compare(button.Accessible.name, "Resend code")
            compare(button.enabled, true)
            compare(findChild(child("resendButton"), "label").font.underline, true)

            Testbed.stall("POST", "/api/auth/email/send-otp")
            mouseClick(button)
            tryCompare(Testbed.store, "operation", "resendEmail")
            compare(findChild(child("resendButton"), "label").text, "Sending…")
            compare(button.enabled, false)
            compare(child("codeField").isEnabled, false)
        }

        function test_aResendStartsTheCountdownAgain() {
            Testbed.advance(60000)
            mouseClick(child("resendButton"))
            tryCompare(Testbed.store, "operation", "")
            compare(Testbed.requestCount("/api/auth/email/send-otp"), 2)
            compare(findChild(child("resendButton"), "label").text, "Resend (60)")
        }

        function test_backReturnsToSignIn() {
            Testbed.store.message = "Something"
            mouseClick(child("backButton"))
            compare(Testbed.store.phase, "signedOut")
            compare(Testbed.store.message, "")
            compare(Testbed.store.resendCooldownSeconds, 0)
        }

        function test_aRightCodeSignsIn() {
            Testbed.reply("POST", "/api/auth/email/verify-otp", 200,
                          { success: true, token: "t", user: { id: "u-1", email: "ada@example.com" } })
            keyClick(Qt.Key_1); keyClick(Qt.Key_2); keyClick(Qt.Key_3)
            keyClick(Qt.Key_4); keyClick(Qt.Key_5); keyClick(Qt.Key_6)
            tryCompare(Testbed.store, "phase", "signedIn")
            compare(Testbed.store.userId, "u-1")
        }
    }
}
