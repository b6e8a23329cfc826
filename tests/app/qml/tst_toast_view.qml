import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 900
    height: 200

    Component {
        id: toastComponent
        ToastView {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "ToastView"
        when: windowShown

        function test_badge_data() {
            return [
                { tag: "success", text: "Note deleted", marked: false, error: false, icon: "luCheck" },
                { tag: "failed in capitals", text: "Upload FAILED", marked: false, error: true, icon: "alertCircle" },
                { tag: "error mid-sentence", text: "An Error occurred", marked: false, error: true, icon: "alertCircle" },
                { tag: "marked", text: "Note deleted", marked: true, error: true, icon: "alertCircle" }
            ]
        }

        function test_badge(data) {
            const toast = createTemporaryObject(toastComponent, root, { text: data.text, markedError: data.marked })
            compare(toast.isError, data.error)
            compare(findChild(toast, "toastIcon").name, data.icon)
            verify(Qt.colorEqual(findChild(toast, "toastBadge").color,
                                 data.error ? Theme.dangerSurface : Theme.neutral100))
        }

        function test_readsAsAnAlertWithItsText() {
            const toast = createTemporaryObject(toastComponent, root, { text: "Note deleted", markedError: false })
            compare(toast.Accessible.role, Accessible.AlertMessage)
            compare(toast.Accessible.name, "Note deleted")
            compare(findChild(toast, "toastDismiss").Accessible.name, "Dismiss notification")
        }

        function test_dismiss_data() {
            return [
                { tag: "click", how: "click" },
                { tag: "keyboard", how: "space" },
                { tag: "screen reader", how: "press" }
            ]
        }

        function test_dismiss(data) {
            const toast = createTemporaryObject(toastComponent, root, { text: "Saved", markedError: false })
            const spy = createTemporaryObject(spyComponent, root, { target: toast, signalName: "dismiss" })
            const button = findChild(toast, "toastDismiss")
            if (data.how === "click") {
                mouseClick(button)
            } else if (data.how === "space") {
                button.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
            } else {
                button.Accessible.pressAction()
            }
            compare(spy.count, 1)
        }

        function test_textIsPlainAndStaysOnOneLine_data() {
            return [
                { tag: "long", text: "A very long toast text ".repeat(8), wide: true },
                { tag: "markup", text: "<b>x</b> <img src=\"http://127.0.0.1:9/x\">", wide: false }
            ]
        }

        function test_textIsPlainAndStaysOnOneLine(data) {
            const toast = createTemporaryObject(toastComponent, root, { text: data.text, markedError: false })
            const label = findChild(toast, "toastText")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, data.text)
            compare(label.lineCount, 1)
            if (data.wide)
                verify(toast.width > 600)
        }

        // It comes into focus from a blur, and the blur's layer goes when it has: nothing is
        // drawn offscreen for a toast at rest.
        function test_theEntranceBlurLeavesNothingBehind() {
            const toast = createTemporaryObject(toastComponent, root, { text: "Note deleted", markedError: false })
            const card = findChild(toast, "toastCard")
            if (!Theme.reduceMotion)
                verify(card.layer.enabled, "the card starts blurred")
            tryCompare(card, "blur", 0)
            compare(card.layer.enabled, false)
        }
    }
}
