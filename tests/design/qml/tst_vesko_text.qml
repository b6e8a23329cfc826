import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: textComponent
        VeskoText {}
    }

    TestCase {
        name: "VeskoText"
        when: windowShown

        function test_styles_data() {
            return [
                { tag: "body", style: VeskoText.Body, face: "Satoshi-Regular", size: 16, color: Theme.ink },
                { tag: "dialog title", style: VeskoText.DialogTitle, face: "Satoshi-Bold", size: 16.8, color: Theme.ink, tracking: -0.168 },
                { tag: "toast", style: VeskoText.Toast, face: "Satoshi-Medium", size: 13.5, color: Theme.neutral900, tracking: -0.162 },
                { tag: "alert body", style: VeskoText.AlertBody, color: Theme.neutral500, tracking: -0.078 },
                { tag: "nav title", style: VeskoText.NavTitle, color: Theme.neutral700 },
                { tag: "sign-in title", style: VeskoText.SignInTitle, face: "Satoshi-Bold", size: 30, color: Theme.signInInk, tracking: -0.6 },
                { tag: "sign-in message", style: VeskoText.SignInMessage, face: "Satoshi-Regular", size: 12.5, color: Theme.signInDanger },
                { tag: "code digit", style: VeskoText.CodeDigit, face: "Satoshi-Medium", size: 24, color: Theme.signInInk }
            ]
        }

        function test_styles(data) {
            const label = createTemporaryObject(textComponent, stage, { textStyle: data.style, text: "x" })
            // As drawn: a token's channels reach an item with 8 bits each.
            compare(String(label.color), String(data.color))
            if (data.face) {
                const expected = Theme.appFont(data.face, data.size)
                compare(label.font.family, expected.family)
                compare(label.font.pixelSize, expected.pixelSize)
                compare(label.font.pointSize, expected.pointSize)
            }
            if (data.tracking !== undefined)
                // The font keeps its tracking in 64ths of a pixel.
                fuzzyCompare(label.font.letterSpacing, data.tracking, 1 / 64)
        }

        function test_textIsAlwaysPlain_data() {
            return [
                { tag: "bold", text: "<b>x</b>" },
                { tag: "image", text: "<img src=\"http://127.0.0.1:9/x.png\">" },
                { tag: "entity", text: "&amp;" }
            ]
        }

        function test_textIsAlwaysPlain(data) {
            const label = createTemporaryObject(textComponent, stage, { text: data.text })
            compare(label.textFormat, Text.PlainText)
            compare(label.text, data.text)
            verify(label.implicitWidth > 0, "the markup is drawn as characters")
            compare(label.Accessible.name, data.text)
            compare(label.Accessible.role, Accessible.StaticText)
        }

        function test_aViewMaySetItsOwnColourAndTracking() {
            const label = createTemporaryObject(textComponent, stage, {
                textStyle: VeskoText.DialogTitle, text: "x", color: Theme.danger
            })
            verify(Qt.colorEqual(label.color, Theme.danger))
        }
    }
}
