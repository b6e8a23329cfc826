import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder

Item {
    id: root
    width: 400
    height: 100

    Component {
        id: meterComponent
        MeterView { width: 300 }
    }

    TestCase {
        name: "MeterView"
        when: windowShown

        function test_bars_data() {
            return [
                { tag: "silence", level: 0, lit: 0 },
                { tag: "one bar", level: 0.0417, lit: 1 },
                { tag: "just under one", level: 0.0416, lit: 0 },
                { tag: "half", level: 0.5, lit: 6 },
                { tag: "over full scale", level: 1.7, lit: 12 },
                { tag: "negative", level: -1, lit: 0 },
                { tag: "not a number", level: NaN, lit: 0 }
            ]
        }

        function test_bars(data) {
            const meter = createTemporaryObject(meterComponent, root, { label: "You", level: data.level })
            verify(meter)
            compare(meter.litCount, data.lit)
            for (let i = 0; i < 12; ++i) {
                const bar = findChild(meter, "bar" + i)
                verify(bar)
                verify(Qt.colorEqual(bar.color, i < data.lit ? Theme.token("accent") : Theme.token("neutral200")),
                       "bar " + i)
            }
            compare(meter.Accessible.name, "You level")
        }

        function test_label_is_plain_and_bars_share_the_width() {
            const meter = createTemporaryObject(meterComponent, root, { label: "<b>Others</b>", level: 0.3 })
            const label = findChild(meter, "meterLabel")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, "<b>Others</b>")
            const first = findChild(meter, "bar0")
            const last = findChild(meter, "bar11")
            fuzzyCompare(first.width, (300 - 48 - 22) / 12, 0.01)
            fuzzyCompare(last.mapToItem(meter, last.width, 0).x, 300, 0.5)
        }
    }
}
