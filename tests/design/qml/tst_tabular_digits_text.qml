import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: digitsComponent
        TabularDigitsText {}
    }

    // The same text as the face draws it by itself.
    Component {
        id: plainComponent
        Text { textFormat: Text.PlainText }
    }

    // A text over something that takes clicks, as a button's label lies over its button.
    Component {
        id: overClickable
        MouseArea {
            property alias label: label
            property int clicks: 0
            width: 200
            height: 40
            onClicked: clicks += 1

            TabularDigitsText {
                id: label
                text: "Version 1.10.2"
                font: Theme.appFont("Satoshi-Medium", 13)
            }
        }
    }

    TestCase {
        name: "TabularDigitsText"
        when: windowShown

        function trackedFont(face, size, tracking) {
            const font = Theme.appFont(face, size)
            font.letterSpacing = tracking
            return font
        }

        // A text keeps its width as its digits change, in the faces the views set digits in, with
        // and without tracking of their own.
        function test_keeps_its_width_as_its_digits_change_data() {
            return [
                { tag: "voice sample time", font: Theme.appFont("Satoshi-Regular", 12), from: "0:05 / 0:20", to: "0:11 / 0:20" },
                { tag: "count badge", font: Theme.appFont("Satoshi-Bold", 12), from: "1", to: "8" },
                { tag: "recording clock", font: Theme.appFont("Satoshi-Bold", 28), from: "11:11", to: "08:40" },
                { tag: "tracked timeline", font: trackedFont("Satoshi-Medium", 12, -0.12), from: "1:11 / 3:15", to: "0:48 / 3:15" },
                { tag: "hub moment", font: Theme.variableFont("Inter-Regular", 12, 500, 14), from: "1:11", to: "4:08" },
                { tag: "gallery count", font: Theme.variableFont("PlusJakartaSans-Regular", 11, 400), from: "11", to: "40" },
                { tag: "version", font: Theme.appFont("Satoshi-Medium", 13), from: "Version 1.1.1", to: "Version 2.0.8" }
            ]
        }

        function test_keeps_its_width_as_its_digits_change(data) {
            // The face's own digits differ in width, or the case shows nothing.
            const before = createTemporaryObject(plainComponent, stage, { text: data.from, font: data.font })
            const after = createTemporaryObject(plainComponent, stage, { text: data.to, font: data.font })
            verify(before.implicitWidth !== after.implicitWidth,
                   "the face's own digits are of one width: " + before.implicitWidth)

            const label = createTemporaryObject(digitsComponent, stage, { text: data.from, font: data.font })
            const width = label.implicitWidth
            verify(width > 0)
            label.text = data.to
            compare(label.implicitWidth, width)
        }

        // The text is drawn as the characters it holds, and read whole.
        function test_plain_and_read_whole() {
            const label = createTemporaryObject(digitsComponent, stage, { text: "<b>3</b> of 12" })
            compare(findChild(label, "digitsEdit").textFormat, TextEdit.PlainText)
            compare(findChild(label, "digitsEdit").text, "<b>3</b> of 12")
            compare(label.Accessible.role, Accessible.StaticText)
            compare(label.Accessible.name, "<b>3</b> of 12")
        }

        // Only a selectable text takes the pointer: a drag over it selects, and a click on one that
        // is not selectable reaches what lies under it.
        function test_pointer_data() {
            return [{ tag: "selectable", selectable: true }, { tag: "plain", selectable: false }]
        }

        function test_pointer(data) {
            const area = createTemporaryObject(overClickable, stage)
            area.label.selectable = data.selectable
            waitForRendering(area)
            const edit = findChild(area.label, "digitsEdit")
            mouseDrag(edit, 1, edit.height / 2, area.label.width - 2, 0)
            compare(edit.selectedText !== "", data.selectable)
            area.clicks = 0
            mouseClick(area.label, area.label.width / 2, area.label.height / 2)
            compare(area.clicks, data.selectable ? 0 : 1)
        }
    }
}
