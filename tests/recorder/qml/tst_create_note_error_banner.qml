import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder

Item {
    id: root
    width: 500
    height: 200

    Component {
        id: bannerComponent
        CreateNoteErrorBanner { width: 436 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "CreateNoteErrorBanner"
        when: windowShown

        function test_message_data() {
            return [
                { tag: "short", message: "Something went wrong." },
                { tag: "markup stays text", message: "<img src='http://example.com/x.png'><b>Bad</b>" },
                { tag: "long wraps", message: "A long message that runs on and on past the width of the banner so that it has to wrap onto a second and maybe a third line." }
            ]
        }

        function test_message(data) {
            const banner = createTemporaryObject(bannerComponent, root, { message: data.message })
            const text = findChild(banner, "errorMessage")
            compare(text.textFormat, Text.PlainText)
            compare(text.text, data.message)
            compare(banner.Accessible.role, Accessible.AlertMessage)
            compare(banner.Accessible.name, data.message)
            verify(banner.height >= text.implicitHeight + 20)
            tryCompare(banner, "opacity", 1, 2000)
        }

        function test_dismiss_data() {
            return [{ tag: "click", how: "click" }, { tag: "keyboard", how: "key" }]
        }

        function test_dismiss(data) {
            const banner = createTemporaryObject(bannerComponent, root, { message: "Oops" })
            const spy = createTemporaryObject(spyComponent, root, { target: banner, signalName: "dismiss" })
            const button = findChild(banner, "dismissError")
            compare(button.Accessible.name, "Dismiss error")
            if (data.how === "click") {
                mouseClick(button)
            } else {
                button.forceActiveFocus()
                keyClick(Qt.Key_Space)
            }
            compare(spy.count, 1)
        }
    }
}
