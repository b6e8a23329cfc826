import QtQuick
import QtTest
import Vesko.Act
import Vesko.Design

// Chips and links wrapped onto lines, each offered the width a line has: a text longer than the
// line wraps inside it instead of running past the row.
Item {
    id: stage
    width: 600
    height: 400

    Component {
        id: flowComponent
        ActFlowLayout {
            spacing: 6
            maxWidth: 200

            property alias label: label
            property alias chip: chip

            VeskoText {
                id: label
                wrapMode: Text.Wrap
                text: "Created three issues in the Platform team's backlog and assigned them"
            }

            Rectangle {
                id: chip
                implicitWidth: 50
                implicitHeight: 20
            }
        }
    }

    Component {
        id: linkComponent
        ActFlowLayout {
            spacing: 6
            maxWidth: 160

            property alias link: link

            ActLinkChip {
                id: link
                title: "Open the quarterly planning document in the shared drive"
                external: true
            }
        }
    }

    TestCase {
        name: "ActFlowLayout"
        when: windowShown

        function test_aLongTextWrapsWithinTheLine() {
            const flow = createTemporaryObject(flowComponent, stage)
            const oneLine = flow.label.font.pixelSize * 2
            compare(flow.label.width, 200)
            verify(flow.label.height > oneLine, "wrapped onto lines: " + flow.label.height)
            compare(flow.label.height, flow.label.implicitHeight)
            compare(flow.label.x, 0)
            // The next child starts a line under the whole text.
            compare(flow.chip.x, 0)
            compare(flow.chip.y, flow.label.height + 6)
            compare(flow.implicitWidth, 200)
            compare(flow.implicitHeight, flow.label.height + 6 + 20)

            // Given room again, the text takes one line and the chip comes beside it.
            flow.maxWidth = 2000
            compare(flow.label.width, flow.label.implicitWidth)
            verify(flow.label.height < oneLine)
            compare(flow.chip.y, 0)
            compare(flow.chip.x, flow.label.width + 6)
        }

        function test_aLinkChipKeepsToTheRow() {
            const flow = createTemporaryObject(linkComponent, stage)
            compare(flow.link.width, 160)
            compare(flow.link.height, 26)
            const title = findChild(flow.link, "chipTitle")
            verify(title.mapToItem(flow, title.width, 0).x <= 160, "the title ends inside the chip")
            verify(title.truncated)
        }
    }
}
