import QtQuick
import QtTest
import Vesko.Design

// A view that comes and goes in a column: its room opens and closes, it fades in from below its
// place and out the same way; under reduce motion at once.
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

            slot.open = true
            if (data.reduceMotion) {
                compare(slot.height, 40)
                compare(content.opacity, 1)
                compare(content.transform[0].y, 0)
            } else {
                verify(slot.height < 40 && content.opacity < 1, "on its way in")
                compare(content.transform[0].y, 6)
                tryVerify(() => slot.height === 40 && content.opacity === 1
                          && content.transform[0].y === 0)
            }
            verify(bar.visible)
            tryCompare(column.below, "y", 40)
            verify(!slot.clip, "uncut once in")

            slot.open = false
            if (data.reduceMotion) {
                verify(!bar.visible)
                tryCompare(column.below, "y", 0)
                return
            }
            verify(bar.visible, "on its way out")
            verify(slot.clip, "cut while its room closes")
            tryVerify(() => !bar.visible && !slot.visible)
            tryCompare(column.below, "y", 0)
        }
    }
}
