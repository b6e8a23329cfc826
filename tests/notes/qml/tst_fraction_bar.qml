import QtQuick
import QtTest
import Vesko.Notes

// A placeholder bar: its share of the width and its height follow its inputs.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: barComponent
        FractionBar {
            width: 300
        }
    }

    TestCase {
        name: "FractionBar"
        when: windowShown

        function test_shape_data() {
            return [
                { tag: "whole", fraction: 1.0, barHeight: 14, width: 300 },
                { tag: "part", fraction: 0.55, barHeight: 34, width: 165 },
                { tag: "none", fraction: 0, barHeight: 14, width: 0 }
            ];
        }

        function test_shape(data) {
            const bar = createTemporaryObject(barComponent, root,
                                              { fraction: data.fraction, barHeight: data.barHeight });
            compare(bar.height, data.barHeight);
            compare(bar.implicitHeight, data.barHeight);
            const block = bar.children[0];
            fuzzyCompare(block.width, data.width, 0.01);
            compare(block.height, data.barHeight);
            // A placeholder tells a screen reader nothing.
            compare(bar.Accessible.name, "");
            bar.width = 200;
            fuzzyCompare(block.width, 200 * data.fraction, 0.01);
        }
    }
}
