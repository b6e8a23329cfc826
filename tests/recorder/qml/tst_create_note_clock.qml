import QtQuick
import QtTest
import Vesko.Recorder

Item {
    id: root
    width: 300
    height: 100

    Component {
        id: clockComponent
        CreateNoteClock {}
    }

    TestCase {
        name: "CreateNoteClock"
        when: windowShown

        // Every digit takes the widest digit's cell, so the clock keeps its width as it runs.
        function test_widthDoesNotDependOnTheDigits_data() {
            return [{ tag: "ones", text: "11:11" }, { tag: "mixed", text: "62:05" }, { tag: "eights", text: "88:88" }]
        }

        function test_widthDoesNotDependOnTheDigits(data) {
            const zeros = createTemporaryObject(clockComponent, root, { text: "00:00", accessibleLabel: "a" })
            const other = createTemporaryObject(clockComponent, root, { text: data.text, accessibleLabel: "b" })
            waitForRendering(other)
            verify(zeros.digitWidth > 0)
            compare(other.implicitWidth, zeros.implicitWidth)
            compare(other.Accessible.name, "b")
            compare(other.Accessible.role, Accessible.StaticText)
        }
    }
}
