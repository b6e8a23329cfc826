import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 100
    height: 100

    Component {
        id: barComponent
        WaveformBar {
            x: 20
            y: 20
        }
    }

    TestCase {
        name: "WaveformBar"
        when: windowShown

        function test_colour_data() {
            return [
                { tag: "played", played: true, hovered: false, colour: "neutral900" },
                { tag: "played stays played under the pointer", played: true, hovered: true, colour: "neutral900" },
                { tag: "hovered", played: false, hovered: true, colour: "neutral400" },
                { tag: "ahead", played: false, hovered: false, colour: "neutral300" }
            ];
        }

        function test_colour(data) {
            const bar = createTemporaryObject(barComponent, root,
                                              { barHeight: 10, isPlayed: data.played, isHovered: data.hovered });
            compare(findChild(bar, "bar").color, Theme[data.colour]);
        }

        function test_centred_in_its_frame_and_stretched_when_hovered_data() {
            return [
                { tag: "resting", hovered: false, scale: 1 },
                { tag: "hovered", hovered: true, scale: 1.15 }
            ];
        }

        function test_centred_in_its_frame_and_stretched_when_hovered(data) {
            const bar = createTemporaryObject(barComponent, root,
                                              { barHeight: 8, isPlayed: false, isHovered: false });
            bar.isHovered = data.hovered;
            const inner = findChild(bar, "bar");
            compare(bar.width, 2);
            compare(bar.height, 20);
            compare(inner.height, 8);
            compare(inner.y, 6);
            tryCompare(inner.transform[0], "yScale", data.scale);
            // Stretched around its own middle.
            compare(inner.transform[0].origin.y, 4);
            compare(bar.Accessible.ignored, true);
        }
    }
}
