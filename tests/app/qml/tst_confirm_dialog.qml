import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: dialogComponent
        ConfirmDialog {
            title: "Delete note?"
            message: "Gone for good."
            confirmTitle: "Delete note"
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "ConfirmDialog"
        when: windowShown

        function makeDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, root, properties)
            return {
                dialog: dialog,
                confirms: createTemporaryObject(spyComponent, root, { target: dialog, signalName: "confirm" }),
                cancels: createTemporaryObject(spyComponent, root, { target: dialog, signalName: "cancel" })
            }
        }

        function test_buttons_data() {
            return [
                { tag: "idle", busy: false, confirms: 2, cancels: 1 },
                { tag: "busy", busy: true, confirms: 0, cancels: 0 }
            ]
        }

        function test_buttons(data) {
            const made = makeDialog({ isBusy: data.busy })
            mouseClick(findChild(made.dialog, "confirmButton"))
            mouseClick(findChild(made.dialog, "cancelButton"))
            keyClick(Qt.Key_Return)
            compare(made.confirms.count, data.confirms)
            compare(made.cancels.count, data.cancels)
            compare(findChild(made.dialog, "confirmButton").enabled, !data.busy)
        }

        function test_returnOnCancelCancels() {
            const made = makeDialog({})
            findChild(made.dialog, "cancelButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(made.cancels.count, 1)
            compare(made.confirms.count, 0)
        }

        function test_iconAndWidth_data() {
            return [
                { tag: "no icon", icon: "", shown: false },
                { tag: "warning", icon: "alertCircle", shown: true }
            ]
        }

        function test_iconAndWidth(data) {
            const made = makeDialog({ icon: data.icon, message: "word ".repeat(200) })
            compare(findChild(made.dialog, "confirmIcon").visible, data.shown)
            verify(made.dialog.width <= 400)
            verify(findChild(made.dialog, "confirmMessage").lineCount > 3)
        }

        function test_textsArePlainAndNamed() {
            const made = makeDialog({ title: "<b>x</b>", confirmTitle: "<i>Delete</i>" })
            const title = findChild(made.dialog, "confirmTitle")
            compare(title.textFormat, Text.PlainText)
            compare(title.text, "<b>x</b>")
            compare(made.dialog.Accessible.name, "<b>x</b>")
            compare(findChild(made.dialog, "confirmButton").Accessible.name, "<i>Delete</i>")
        }
    }
}
