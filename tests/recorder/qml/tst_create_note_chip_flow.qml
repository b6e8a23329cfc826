import QtQuick
import QtTest
import Vesko.Recorder

Item {
    id: root
    width: 600
    height: 300

    Component {
        id: flowComponent
        CreateNoteChipFlow {
            id: flow
            property var widths: []
            spacing: 8
            Repeater {
                model: flow.widths
                Rectangle {
                    required property int modelData
                    required property int index
                    objectName: "chip" + index
                    implicitWidth: modelData
                    implicitHeight: 30 + index
                }
            }
        }
    }

    TestCase {
        name: "CreateNoteChipFlow"
        when: windowShown

        function test_rows_data() {
            return [
                { tag: "three then one", widths: [120, 150, 140, 160], width: 440,
                  xs: [0, 128, 286, 0], rows: [0, 0, 0, 1], height: 32 + 8 + 33 },
                { tag: "exactly full still fits", widths: [216, 216], width: 440,
                  xs: [0, 224], rows: [0, 0], height: 31 },
                { tag: "too wide sits alone and overflows", widths: [100, 500, 100], width: 440,
                  xs: [0, 0, 0], rows: [0, 1, 2], height: 30 + 8 + 31 + 8 + 32 }
            ]
        }

        function test_rows(data) {
            const flow = createTemporaryObject(flowComponent, root, { widths: data.widths, width: data.width })
            tryCompare(flow, "rowCount", Math.max(...data.rows) + 1)
            let rowTop = []
            for (let i = 0; i < data.widths.length; ++i) {
                const chip = findChild(flow, "chip" + i)
                compare(chip.x, data.xs[i], "x of chip " + i)
                compare(chip.width, data.widths[i])
                if (rowTop[data.rows[i]] === undefined)
                    rowTop[data.rows[i]] = chip.y
                compare(chip.y, rowTop[data.rows[i]], "chips of a row share its top")
            }
            compare(flow.implicitHeight, data.height)
        }

        function test_naturalWidthIsTheWidestRow() {
            const flow = createTemporaryObject(flowComponent, root, { widths: [120, 150] })
            tryCompare(flow, "rowCount", 1)
            compare(flow.implicitWidth, 278)
        }
    }
}
