import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 480
    height: 300

    Component {
        id: messageComponent
        InlineMessage {
            width: 300
            text: "Something went wrong. Please try again."
        }
    }
    Component {
        id: signalSpy
        SignalSpy {}
    }

    TestCase {
        name: "InlineMessage"
        when: windowShown

        function test_styles_data() {
            return [
                { tag: "error", style: "error", surface: Theme.signInDangerSurface, ink: Theme.signInDanger,
                  marks: ["exclamationBar", "exclamationDot"], hidden: ["tick"] },
                { tag: "success", style: "success", surface: Theme.signInSuccessSurface, ink: Theme.signInSuccess,
                  marks: ["tick"], hidden: ["exclamationBar", "exclamationDot"] }
            ]
        }

        // The icon is a disc of the strip's ink with its mark cut out of it: drawn in the strip's
        // own surface colour, an exclamation mark for an error, a tick for a success.
        function test_styles(data) {
            const strip = createTemporaryObject(messageComponent, window, { style: data.style })
            // As drawn: a token's channels reach an item with 8 bits each.
            compare(String(findChild(strip, "background").color), String(data.surface))
            compare(String(findChild(strip, "text").color), String(data.ink))
            const icon = findChild(strip, "icon")
            compare(String(icon.color), String(data.ink))
            for (const name of data.marks) {
                const mark = findChild(icon, name)
                verify(mark.visible, name)
                compare(String(mark.color), String(data.surface), name)
            }
            for (const name of data.hidden)
                verify(!findChild(icon, name).visible, name)
        }

        function test_dismiss_data() {
            return [
                { tag: "not dismissible", dismissible: false },
                { tag: "dismissible", dismissible: true }
            ]
        }

        function test_dismiss(data) {
            const strip = createTemporaryObject(messageComponent, window, { dismissible: data.dismissible })
            const button = findChild(strip, "dismissButton")
            compare(button.visible, data.dismissible)
            const spy = createTemporaryObject(signalSpy, window, { target: strip, signalName: "dismiss" })
            if (data.dismissible) {
                compare(button.Accessible.name, "Dismiss message")
                mouseClick(button)
                compare(spy.count, 1)
            }
        }

        function test_textFromTheServiceIsText_data() {
            return [
                { tag: "long", text: "A sentence long enough to need a second line and then a third one in this narrow strip.", lines: 2 },
                { tag: "markup", text: "<b>Denied</b> <img src=\"http://127.0.0.1:9/x\">", lines: 1 }
            ]
        }

        function test_textFromTheServiceIsText(data) {
            const strip = createTemporaryObject(messageComponent, window, { text: data.text })
            const label = findChild(strip, "text")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, data.text)
            verify(label.lineCount >= data.lines)
            compare(strip.Accessible.role, Accessible.AlertMessage)
            compare(strip.Accessible.name, data.text)
        }
    }
}
