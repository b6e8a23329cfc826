import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: buttonComponent
        VeskoButton {
            x: 20
            y: 20
            text: "Save"
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    // Something else that holds the keyboard.
    TextInput {
        id: elsewhere
        y: 150
        width: 100
        height: 20
    }

    TestCase {
        name: "VeskoButton"
        when: windowShown

        function test_variants_data() {
            return [
                { tag: "primary", variant: VeskoButton.Primary, fill: Theme.neutral900, hover: Theme.inkAbsolute, ink: Theme.onInk },
                { tag: "secondary", variant: VeskoButton.Secondary, fill: Theme.neutral100, hover: Theme.neutral200, ink: Theme.neutral700 },
                { tag: "quiet", variant: VeskoButton.Quiet, fill: "transparent", hover: Theme.borderTint(0x000000, 0.05), ink: Theme.neutral500 },
                { tag: "icon", variant: VeskoButton.Icon, fill: "transparent", hover: Theme.borderTint(0x000000, 0.05), ink: Theme.neutral500 },
                { tag: "danger", variant: VeskoButton.Danger, fill: Theme.danger, hover: Theme.dangerStrong, ink: Theme.white }
            ]
        }

        function test_variants(data) {
            const button = createTemporaryObject(buttonComponent, stage, { variant: data.variant })
            verify(Qt.colorEqual(button.currentFill, data.fill))
            verify(Qt.colorEqual(button.currentInk, data.ink))
            mouseMove(button, 5, 5)
            tryCompare(button, "lit", true)
            verify(Qt.colorEqual(button.currentFill, data.hover))
            compare(button.Accessible.role, Accessible.Button)
            compare(button.Accessible.name, "Save")
        }

        function test_clickedBy_data() {
            return [
                { tag: "a click", how: "click" },
                { tag: "space", how: Qt.Key_Space },
                { tag: "return", how: Qt.Key_Return },
                { tag: "enter", how: Qt.Key_Enter },
                { tag: "a screen reader's press", how: "press" }
            ]
        }

        function test_clickedBy(data) {
            const button = createTemporaryObject(buttonComponent, stage)
            const spy = createTemporaryObject(spyComponent, stage, { target: button, signalName: "clicked" })
            if (data.how === "click") {
                mouseClick(button)
            } else if (data.how === "press") {
                button.Accessible.pressAction()
            } else {
                button.forceActiveFocus(Qt.TabFocusReason)
                keyClick(data.how)
            }
            compare(spy.count, 1)
            button.enabled = false
            if (data.how === "click")
                mouseClick(button)
            else if (data.how === "press")
                button.Accessible.pressAction()
            else
                keyClick(data.how)
            compare(spy.count, 1, "a disabled button does nothing")
        }

        function test_tabFocusesAndAClickDoesNot() {
            const button = createTemporaryObject(buttonComponent, stage)
            elsewhere.forceActiveFocus()
            mouseClick(button)
            verify(elsewhere.activeFocus, "a click leaves the keyboard where it was")
            compare(button.activeFocusOnTab, true)
            const ring = findChild(button, "focusRing")
            verify(!ring.visible)
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(ring.visible, "the ring shows for the keyboard")
            elsewhere.forceActiveFocus()
            button.forceActiveFocus(Qt.MouseFocusReason)
            verify(!ring.visible)
        }

        function test_loadingShowsTheSpinnerAndSaysSo() {
            const button = createTemporaryObject(buttonComponent, stage, { loading: true })
            const spy = createTemporaryObject(spyComponent, stage, { target: button, signalName: "clicked" })
            verify(findChild(button, "spinner").visible)
            compare(button.Accessible.description, "In progress")
            mouseClick(button)
            compare(spy.count, 1, "loading alone does not disable")
            button.loading = false
            verify(!findChild(button, "spinner").visible)
            compare(button.Accessible.description, "")
        }

        function test_labelIsPlainText() {
            const button = createTemporaryObject(buttonComponent, stage, { text: "<b>x</b>" })
            const label = findChild(button, "label")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, "<b>x</b>")
        }

        function test_aTooltipRaisesTheButtonWhileHovered() {
            const button = createTemporaryObject(buttonComponent, stage,
                                                { tooltipTitle: "Search", tooltipBadge: "Ctrl K" })
            compare(button.z, 0)
            mouseMove(button, 5, 5)
            tryCompare(button, "z", 100)
            mouseMove(stage, 390, 190)
            tryCompare(button, "z", 0)
            button.raised = true
            compare(button.z, 100)
        }

        function test_disabledLooks_data() {
            return [
                { tag: "whole button", opacity: 0.52, face: 1, expectOpacity: 0.52, expectFace: 1 },
                { tag: "face only", opacity: 1, face: 0.6, expectOpacity: 1, expectFace: 0.6 }
            ]
        }

        function test_disabledLooks(data) {
            const button = createTemporaryObject(buttonComponent, stage,
                                                { disabledOpacity: data.opacity, disabledFaceOpacity: data.face })
            compare(button.opacity, 1)
            button.enabled = false
            compare(button.opacity, data.expectOpacity)
            compare(findChild(button, "face").opacity, data.expectFace)
        }
    }
}
