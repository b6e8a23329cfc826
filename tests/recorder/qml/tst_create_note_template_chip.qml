import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder

Item {
    id: root
    width: 300
    height: 100

    Component {
        id: chipComponent
        CreateNoteTemplateChip {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "CreateNoteTemplateChip"
        when: windowShown

        function test_states_data() {
            return [
                { tag: "selected", selected: true, enabled: true, opacity: 1, emits: 1 },
                { tag: "not selected", selected: false, enabled: true, opacity: 1, emits: 1 },
                { tag: "locked", selected: false, enabled: false, opacity: 0.6, emits: 0 }
            ]
        }

        function test_states(data) {
            const chip = createTemporaryObject(chipComponent, root, {
                chipId: "meeting-minutes", name: "Meeting <b>Minutes</b>", selected: data.selected,
                enabled: data.enabled
            })
            const spy = createTemporaryObject(spyComponent, root, { target: chip, signalName: "choose" })
            mouseMove(root, 290, 90)
            compare(chip.Accessible.name, "Meeting <b>Minutes</b>")
            compare(chip.Accessible.selected, data.selected)
            compare(chip.Accessible.description, data.selected ? "Selected" : "")
            compare(findChild(chip, "label").textFormat, Text.PlainText)
            compare(chip.opacity, data.opacity)
            compare(chip.currentInk, data.selected ? Theme.token("onInk") : Theme.token("gray700"))
            // A capsule: padded 8 above and below, 13 at the sides.
            compare(chip.radius, chip.height / 2)
            compare(chip.implicitWidth, findChild(chip, "label").implicitWidth + 26)
            mouseClick(chip)
            compare(spy.count, data.emits)
            if (data.emits)
                compare([spy.signalArguments[0][0], spy.signalArguments[0][1]],
                        ["meeting-minutes", "Meeting <b>Minutes</b>"])
        }
    }
}
