import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 480
    height: 300

    Component {
        id: buttonComponent
        PrimaryActionButton {
            x: 20
            y: 20
            width: 300
            text: "Continue with Email"
        }
    }
    Component {
        id: signalSpy
        SignalSpy {}
    }

    TestCase {
        name: "PrimaryActionButton"
        when: windowShown

        function test_looks_data() {
            return [
                { tag: "at rest", enabled: true, hover: false, press: false, soft: false, opacity: 1.0, y: 0 },
                { tag: "hovered", enabled: true, hover: true, press: false, soft: true, opacity: 1.0, y: 0 },
                { tag: "pressed", enabled: true, hover: true, press: true, soft: true, opacity: 1.0, y: 1 },
                { tag: "disabled under the pointer", enabled: false, hover: true, press: false, soft: false, opacity: 0.52, y: 0 }
            ]
        }

        function test_looks(data) {
            const button = createTemporaryObject(buttonComponent, window, { enabled: data.enabled })
            compare(button.height, 44)
            if (data.hover)
                mouseMove(button, 150, 22)
            if (data.press)
                mousePress(button, 150, 22)
            const face = findChild(button, "face")
            compare(String(face.color), String(data.soft ? Theme.signInInkSoft : Theme.signInInk))
            compare(String(findChild(button, "label").color), String(Theme.signInOnInk))
            compare(button.opacity, data.opacity)
            compare(face.transform[0].y, data.y)
            if (data.press)
                mouseRelease(button, 150, 22)
        }

        function test_clickedUnlessDisabled_data() {
            return [
                { tag: "click", how: "click" },
                { tag: "space", how: Qt.Key_Space },
                { tag: "return", how: Qt.Key_Return }
            ]
        }

        function test_clickedUnlessDisabled(data) {
            const button = createTemporaryObject(buttonComponent, window)
            const spy = createTemporaryObject(signalSpy, window, { target: button, signalName: "clicked" })
            const act = () => {
                if (data.how === "click") {
                    mouseClick(button)
                } else {
                    button.forceActiveFocus(Qt.TabFocusReason)
                    keyClick(data.how)
                }
            }
            act()
            compare(spy.count, 1)
            button.enabled = false
            act()
            compare(spy.count, 1)
        }

        function test_loadingShowsTheSpinnerButStaysClickable() {
            const button = createTemporaryObject(buttonComponent, window, { loading: true })
            const spy = createTemporaryObject(signalSpy, window, { target: button, signalName: "clicked" })
            compare(findChild(button, "spinner").visible, true)
            compare(button.Accessible.description, "In progress")
            mouseClick(button)
            compare(spy.count, 1)
            button.loading = false
            compare(findChild(button, "spinner").visible, false)
            compare(button.Accessible.description, "")
        }

        function test_theFocusRingShowsThreePointsOutsideForTheKeyboard() {
            const button = createTemporaryObject(buttonComponent, window)
            const ring = findChild(button, "focusRing")
            compare(ring.visible, false)
            button.forceActiveFocus(Qt.TabFocusReason)
            compare(ring.visible, true)
            compare(String(ring.border.color), String(Theme.signInAccent))
            compare(ring.border.width, 2)
            // The stroke is centred on the line 3 points outside the edge.
            compare(ring.anchors.margins, -4)
        }

        // Held down by the keyboard, the whole button sits a point lower, its ring with it.
        function test_theRingGoesDownWithTheButton() {
            const button = createTemporaryObject(buttonComponent, window)
            const ring = findChild(button, "focusRing")
            const face = findChild(button, "face")
            button.forceActiveFocus(Qt.TabFocusReason)
            keyPress(Qt.Key_Space)
            compare(face.transform[0].y, 1)
            compare(ring.transform[0].y, 1)
            keyRelease(Qt.Key_Space)
            compare(face.transform[0].y, 0)
            compare(ring.transform[0].y, 0)
        }
    }
}
