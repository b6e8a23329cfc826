import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 480
    height: 300

    Component {
        id: primaryComponent
        PrimaryActionButton {
            width: 300
            height: 44
            title: "Continue with Email"
        }
    }

    Component {
        id: socialComponent
        SocialButton {
            width: 300
            height: 44
            title: "Continue with Google"
        }
    }

    Component {
        id: messageComponent
        InlineMessage {
            width: 300
            text: "Something went wrong. Please try again."
        }
    }

    TestCase {
        name: "SignInControls"
        when: windowShown

        // Colours as drawn: a token's channels survive the trip through an item only to 8 bits.
        function sameColor(a, b) {
            return String(a) === String(b)
        }

        function colorOf(item, name) {
            return findChild(item, name).color
        }

        function test_primaryButtonLooks_data() {
            return [
                { tag: "at rest", enabled: true, hover: false, press: false, soft: false, opacity: 1.0, y: 0 },
                { tag: "hovered", enabled: true, hover: true, press: false, soft: true, opacity: 1.0, y: 0 },
                { tag: "pressed", enabled: true, hover: true, press: true, soft: true, opacity: 1.0, y: 1 },
                { tag: "disabled under the pointer", enabled: false, hover: true, press: false, soft: false, opacity: 0.52, y: 0 }
            ]
        }

        function test_primaryButtonLooks(data) {
            const button = createTemporaryObject(primaryComponent, window, { isEnabled: data.enabled })
            if (data.hover)
                mouseMove(button, 150, 22)
            if (data.press)
                mousePress(button, 150, 22)
            const fill = findChild(button, "fill")
            compare(sameColor(fill.color, data.soft ? Theme.signInInkSoft : Theme.signInInk), true)
            compare(button.opacity, data.opacity)
            compare(findChild(button, "face").y, data.y)
            if (data.press)
                mouseRelease(button, 150, 22)
        }

        function test_primaryButtonRunsItsActionUnlessDisabled() {
            const button = createTemporaryObject(primaryComponent, window)
            const spy = createTemporaryObject(signalSpy, window, { target: button, signalName: "action" })
            mouseClick(button)
            compare(spy.count, 1)
            button.isEnabled = false
            mouseClick(button)
            compare(spy.count, 1)
        }

        function test_loadingShowsTheSpinnerButStaysClickable() {
            const button = createTemporaryObject(primaryComponent, window, { isLoading: true })
            const spy = createTemporaryObject(signalSpy, window, { target: button, signalName: "action" })
            compare(findChild(button, "spinner").visible, true)
            compare(button.Accessible.description, "In progress")
            mouseClick(button)
            compare(spy.count, 1)
            button.isLoading = false
            compare(findChild(button, "spinner").visible, false)
            compare(button.Accessible.description, "")
        }

        function test_focusRingOnlyWithFocus() {
            const button = createTemporaryObject(primaryComponent, window)
            const ring = findChild(button, "focusRing")
            compare(ring.border.color.a, 0)
            button.forceActiveFocus()
            compare(sameColor(ring.border.color, Theme.signInAccent), true)
            compare(ring.border.width, 2)
        }

        function test_socialButtonDisabledUnderThePointer() {
            const button = createTemporaryObject(socialComponent, window, { isEnabled: false })
            const spy = createTemporaryObject(signalSpy, window, { target: button, signalName: "action" })
            mouseMove(button, 150, 22)
            compare(sameColor(findChild(button, "surface").color, Theme.signInSurface), true)
            compare(button.opacity, 0.55)
            mouseClick(button)
            compare(spy.count, 0)
            button.isEnabled = true
            mouseMove(button, 151, 22)
            compare(sameColor(findChild(button, "surface").color, Theme.signInSurfaceHover), true)
        }

        function test_inlineMessageDismissButtonOnlyWhenDismissible() {
            const strip = createTemporaryObject(messageComponent, window)
            compare(findChild(strip, "dismissButton").visible, false)
            strip.dismissible = true
            const spy = createTemporaryObject(signalSpy, window, { target: strip, signalName: "dismiss" })
            mouseClick(findChild(strip, "dismissButton"))
            compare(spy.count, 1)
        }

        function test_inlineMessageStyles() {
            const strip = createTemporaryObject(messageComponent, window)
            compare(sameColor(colorOf(strip, "background"), Theme.signInDangerSurface), true)
            compare(sameColor(colorOf(strip, "text"), Theme.signInDanger), true)
            strip.style = "success"
            compare(sameColor(colorOf(strip, "background"), Theme.signInSuccessSurface), true)
            compare(sameColor(colorOf(strip, "text"), Theme.signInSuccess), true)
        }

        function test_longMessagesWrap() {
            const strip = createTemporaryObject(messageComponent, window, {
                text: "A sentence long enough to need a second line and then a third one in this narrow strip."
            })
            verify(findChild(strip, "text").lineCount > 1)
            verify(strip.implicitHeight > 50)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
