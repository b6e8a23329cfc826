import QtQuick
import QtTest
import Vesko.Design

// A view that comes and goes in a column: its room opens and closes, it fades in from below its
// place and out the same way; under reduce motion it only fades, its room opening and closing at
// once around the fade.
Item {
    id: stage
    width: 300
    height: 300

    Component {
        id: slotComponent
        Column {
            property alias slot: slot
            property alias below: below
            width: 200

            FadeSlot {
                id: slot
                width: parent.width
                contentHeight: 40
                offsetY: 6

                Rectangle {
                    objectName: "bar"
                    width: parent.width
                    height: 40
                }
            }

            Rectangle {
                id: below
                width: parent.width
                height: 20
            }
        }
    }

    TestCase {
        name: "FadeSlot"
        when: windowShown

        function test_comesAndGoes_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_comesAndGoes(data) {
            const column = createTemporaryObject(slotComponent, stage)
            const slot = column.slot
            slot.reduceMotion = data.reduceMotion
            const content = findChild(slot, "fadeSlotContent")
            const bar = findChild(slot, "bar")
            verify(!bar.visible)
            compare(column.below.y, 0)
            // The hidden content may still be settling where the new setting puts it.
            tryCompare(content.transform[0], "y", data.reduceMotion ? 0 : 6)
            // Every shift the content takes from now on. That it fades shows in its opacity right
            // after each change: a frame on a slow machine may take longer than the whole fade.
            const shifts = []
            content.transform[0].yChanged.connect(() => shifts.push(content.transform[0].y))

            slot.open = true
            verify(content.opacity < 1, "on its way in")
            if (data.reduceMotion) {
                compare(slot.height, 40)
                compare(content.transform[0].y, 0)
            } else {
                verify(slot.height < 40, "its room opening")
                compare(content.transform[0].y, 6)
            }
            tryVerify(() => slot.height === 40 && content.opacity === 1
                      && content.transform[0].y === 0)
            verify(bar.visible)
            tryCompare(column.below, "y", 40)
            verify(!slot.clip, "uncut once in")

            slot.open = false
            verify(bar.visible, "on its way out")
            if (data.reduceMotion) {
                compare(slot.height, 40, "its room stays while it fades")
                verify(!slot.clip)
            } else {
                verify(slot.clip, "cut while its room closes")
            }
            tryVerify(() => !bar.visible && !slot.visible)
            tryCompare(column.below, "y", 0)
            if (data.reduceMotion)
                compare(shifts, [], "nothing moves")
        }
    }
}
