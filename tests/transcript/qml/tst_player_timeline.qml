import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript
import PlaybackTestFixture

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: timelineComponent
        PlayerTimeline {}
    }

    TestCase {
        name: "PlayerTimeline"
        when: windowShown

        function bars(value) {
            const list = [];
            for (let i = 0; i < 32; ++i)
                list.push(value);
            return list;
        }

        function makeTimeline(duration, values) {
            const player = Fixture.simulatedPlayer(duration);
            const timeline = createTemporaryObject(timelineComponent, root, {
                player: player, bars: values || bars(0.5), duration: duration });
            verify(timeline);
            return { timeline: timeline, player: player, strip: findChild(timeline, "waveformStrip") };
        }

        function test_label_data() {
            return [
                { tag: "start", duration: 200, time: 0, label: "0:00 / 3:20" },
                { tag: "whole seconds only", duration: 200, time: 75.9, label: "1:15 / 3:20" },
                { tag: "hours", duration: 4000, time: 3723, label: "1:02:03 / 1:06:40" }
            ];
        }

        function test_label(data) {
            const t = makeTimeline(data.duration);
            t.player.seek(data.time, false);
            compare(findChild(t.timeline, "timeLabel").text, data.label);
            compare(t.strip.Accessible.description, data.label.replace(" / ", " of "));
            compare(t.strip.Accessible.name, "Playback position");
            compare(t.strip.Accessible.role, Accessible.Slider);
        }

        // The label keeps its width as the clock runs.
        function test_label_keeps_its_width() {
            const t = makeTimeline(200);
            const label = findChild(t.timeline, "timeLabel");
            t.player.seek(71, false);
            compare(label.text, "1:11 / 3:20");
            const width = label.implicitWidth;
            t.player.seek(48, false);
            compare(label.text, "0:48 / 3:20");
            compare(label.implicitWidth, width);
        }

        function test_played_bars_data() {
            return [
                { tag: "bar 0 from the start", time: 0, played: 1 },
                { tag: "3.9 s is still bar 0", time: 3.9, played: 1 },
                { tag: "4 s adds bar 1", time: 4, played: 2 }
            ];
        }

        function test_played_bars(data) {
            const t = makeTimeline(100);
            t.player.seek(data.time, false);
            for (let i = 0; i < 32; ++i)
                compare(findChild(t.timeline, "waveformBar_" + i).isPlayed, i < data.played, "bar " + i);
        }

        function test_heights_stay_inside_the_strip() {
            const values = bars(0.5);
            values[0] = NaN;
            values[1] = 1e9;
            values[2] = 0.1;
            const t = makeTimeline(100, values);
            compare(findChild(findChild(t.timeline, "waveformBar_0"), "bar").height, 4);
            compare(findChild(findChild(t.timeline, "waveformBar_1"), "bar").height, 20);
            compare(findChild(findChild(t.timeline, "waveformBar_2"), "bar").height, 4);
            compare(findChild(findChild(t.timeline, "waveformBar_3"), "bar").height, 8);
        }

        function test_click_seeks_to_the_point() {
            const t = makeTimeline(200);
            mouseClick(t.strip, 63, 10);
            // Pointer events land on whole pixels of the window.
            fuzzyCompare(t.player.progress.time, 100, 1.6);
            verify(!t.player.isPlaying);
        }

        function test_drag_seeks_once_on_release() {
            const t = makeTimeline(200);
            mousePress(t.strip, 10, 10);
            mouseMove(t.strip, 12, 10);
            verify(!t.timeline.model.isScrubbing);
            mouseMove(t.strip, 63, 10);
            verify(t.timeline.model.isScrubbing);
            compare(findChild(t.timeline, "timeLabel").text, "1:40 / 3:20");
            compare(t.player.progress.time, 0);
            verify(!findChild(t.timeline, "waveformBar_10").isHovered);
            mouseRelease(t.strip, 63, 10);
            fuzzyCompare(t.player.progress.time, 100, 1.6);
        }

        function test_hover_highlights_a_bar_and_tells_its_time() {
            const t = makeTimeline(200);
            mouseMove(t.strip, 125, 10);
            verify(findChild(t.timeline, "waveformBar_31").isHovered);
            const tooltip = findChild(t.timeline, "timelineTooltip");
            verify(tooltip.visible);
            compare(tooltip.y, 30);
            fuzzyCompare(tooltip.x + tooltip.width / 2, 125, 0.5);
            mouseMove(root, 5, 190);
            verify(!tooltip.visible);
        }

        function test_no_tooltip_without_a_length() {
            const t = makeTimeline(0);
            mouseMove(t.strip, 40, 10);
            verify(!findChild(t.timeline, "timelineTooltip").visible);
        }

        function test_arrow_keys_data() {
            return [
                { tag: "right", key: Qt.Key_Right, modifiers: Qt.NoModifier, time: 55 },
                { tag: "shift right", key: Qt.Key_Right, modifiers: Qt.ShiftModifier, time: 80 },
                { tag: "left", key: Qt.Key_Left, modifiers: Qt.NoModifier, time: 45 }
            ];
        }

        function test_arrow_keys(data) {
            const t = makeTimeline(200);
            t.player.seek(50, false);
            t.strip.forceActiveFocus();
            keyClick(data.key, data.modifiers);
            compare(t.player.progress.time, data.time);
            verify(!t.player.isPlaying);
        }

        function test_accessible_adjustments_step_five_seconds() {
            const t = makeTimeline(200);
            t.player.seek(50, false);
            t.strip.Accessible.increaseAction();
            compare(t.player.progress.time, 55);
            t.strip.Accessible.decreaseAction();
            t.strip.Accessible.decreaseAction();
            compare(t.player.progress.time, 45);
        }
    }
}
