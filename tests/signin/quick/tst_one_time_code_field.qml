import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 440
    height: 120

    Component {
        id: fieldComponent
        OneTimeCodeField {
            width: 376
        }
    }

    // Something else to hold the focus.
    TextInput {
        id: elsewhere
        y: 80
        width: 100
        height: 20
    }

    TestCase {
        name: "OneTimeCodeField"
        when: windowShown

        // Colours as drawn: a token's channels survive the trip through an item only to 8 bits.
        function sameColor(a, b) {
            return String(a) === String(b)
        }

        function makeField(properties) {
            const field = createTemporaryObject(fieldComponent, window, properties)
            verify(field)
            return field
        }

        function box(field, index) {
            return findChild(field, "box" + index)
        }

        function outline(field, index) {
            return findChild(box(field, index), "outline")
        }

        function characterOf(field, index) {
            return findChild(box(field, index), "character").text
        }

        function test_activeBox_data() {
            return [
                { tag: "empty, focused", code: "", focused: true, enabled: true, active: 0 },
                { tag: "three digits", code: "123", focused: true, enabled: true, active: 3 },
                { tag: "full", code: "123456", focused: true, enabled: true, active: 5 },
                { tag: "overflowing", code: "12345678", focused: true, enabled: true, active: 5 },
                { tag: "without focus", code: "12", focused: false, enabled: true, active: -1 },
                { tag: "disabled", code: "12", focused: true, enabled: false, active: -1 }
            ]
        }

        function test_activeBox(data) {
            const field = makeField({ code: data.code, isFocused: data.focused, isEnabled: data.enabled })
            compare(field.activeIndex, data.active)
            for (let i = 0; i < 6; ++i) {
                const line = outline(field, i)
                tryCompare(line.border, "width", i === data.active ? 2 : 1.5)
                compare(sameColor(line.border.color, i === data.active ? Theme.signInInk : Theme.signInBorder), true)
            }
        }

        function test_boxesMirrorTheCode() {
            const field = makeField({ code: "12a" })
            compare(characterOf(field, 0), "1")
            compare(characterOf(field, 1), "2")
            // Filtering is the owner's task: the box shows what it is given.
            compare(characterOf(field, 2), "a")
            compare(characterOf(field, 3), "")
        }

        function test_overflowIsNotDrawn() {
            const field = makeField({ code: "1234567" })
            compare(characterOf(field, 5), "6")
            compare(field.characters.length, 7)
        }

        function test_oneBoxPerVisibleCharacter() {
            const field = makeField({ code: "e\u0301x" })
            compare(characterOf(field, 0), "e\u0301")
            compare(characterOf(field, 1), "x")
        }

        function test_typingGoesThroughTheHiddenInput() {
            const field = makeField({ isFocused: true })
            const input = findChild(field, "codeInput")
            tryCompare(input, "activeFocus", true)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            compare(field.code, "12")
            compare(field.activeIndex, 2)
            keyClick(Qt.Key_Backspace)
            compare(field.code, "1")
        }

        function test_pasteFillsEveryBox() {
            const field = makeField({ isFocused: true })
            const input = findChild(field, "codeInput")
            tryCompare(input, "activeFocus", true)
            elsewhere.text = "654321"
            elsewhere.selectAll()
            elsewhere.copy()
            input.forceActiveFocus()
            input.paste()
            compare(field.code, "654321")
            for (let i = 0; i < 6; ++i)
                compare(characterOf(field, i), "654321"[i])
            compare(field.activeIndex, 5)
        }

        function test_focusFollowsTheInput() {
            const field = makeField({})
            compare(field.isFocused, false)
            mouseClick(box(field, 2))
            compare(field.isFocused, true)
            tryCompare(findChild(field, "codeInput"), "activeFocus", true)
            elsewhere.forceActiveFocus()
            compare(field.isFocused, false)
        }

        function test_disabledRefusesInputButTakesTheFocusFlag() {
            const field = makeField({ isEnabled: false })
            compare(field.opacity, 0.6)
            mouseClick(box(field, 0))
            compare(field.isFocused, true)
            compare(field.activeIndex, -1)
            keyClick(Qt.Key_7)
            compare(field.code, "")
            // Enabled again, the focus flag puts the keyboard back into the field.
            field.isEnabled = true
            tryCompare(findChild(field, "codeInput"), "activeFocus", true)
            compare(field.activeIndex, 0)
        }

        function test_noBoxesForLengthZero() {
            const field = makeField({ length: 0 })
            compare(box(field, 0), null)
            compare(field.activeIndex, -1)
        }
    }
}
