import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript
import PlaybackTestFixture

Item {
    id: root
    width: 700
    height: 400

    Component {
        id: barComponent
        AudioWavePlayer {
            x: 20
            y: 20
        }
    }

    TestCase {
        name: "AudioWavePlayer"
        when: windowShown

        function makeBar(player) {
            const bar = createTemporaryObject(barComponent, root, { player: player, waveform: [] });
            verify(bar);
            return bar;
        }

        function test_is_a_42_point_capsule() {
            const bar = makeBar(Fixture.simulatedPlayer(100));
            compare(bar.height, 42);
            compare(findChild(bar, "playPause").width, 32);
            compare(findChild(bar, "skipBack").width, 28);
            compare(bar.z, 20);
        }

        function test_play_button_data() {
            return [
                { tag: "paused", play: false, icon: "play", name: "Play recording", ring: false },
                { tag: "playing", play: true, icon: "pause", name: "Pause recording", ring: false }
            ];
        }

        function test_play_button(data) {
            const player = Fixture.simulatedPlayer(100);
            const bar = makeBar(player);
            const button = findChild(bar, "playPause");
            if (data.play)
                mouseClick(button);
            compare(player.isPlaying, data.play);
            compare(findChild(button, "playIcon").name, data.icon);
            compare(button.Accessible.name, data.name);
            compare(findChild(button, "bufferingRing").visible, data.ring);
            player.pause();
        }

        function test_buffering_turns_the_ring_only_while_playing() {
            const player = Fixture.streamedPlayer(100);
            const bar = makeBar(player);
            const button = findChild(bar, "playPause");
            mouseClick(button);
            verify(player.isBuffering);
            verify(findChild(button, "bufferingRing").visible);
            compare(findChild(button, "playIcon").name, "pause");
            compare(button.Accessible.name, "Loading recording");
            player.pause();
            verify(!findChild(button, "bufferingRing").visible);
            compare(button.Accessible.name, "Play recording");
        }

        function test_skips_clamp_and_keep_playback_as_it_was_data() {
            return [
                { tag: "back near the start", start: 10, button: "skipBack", time: 0, name: "Back 15 seconds" },
                { tag: "forward near the end", start: 90, button: "skipForward", time: 100, name: "Forward 15 seconds" },
                { tag: "forward", start: 30, button: "skipForward", time: 45, name: "Forward 15 seconds" }
            ];
        }

        function test_skips_clamp_and_keep_playback_as_it_was(data) {
            const player = Fixture.simulatedPlayer(100);
            const bar = makeBar(player);
            player.seek(data.start, false);
            const button = findChild(bar, data.button);
            compare(button.Accessible.name, data.name);
            mouseClick(button);
            compare(player.progress.time, data.time);
            verify(!player.isPlaying);
        }

        function test_speed_control_marks_a_changed_speed() {
            const player = Fixture.simulatedPlayer(100);
            const bar = makeBar(player);
            const control = findChild(bar, "speedControl");
            const text = findChild(control, "speedText");
            compare(text.text, "1x");
            compare(text.textFormat, Text.PlainText);
            compare(text.color, Theme.neutral600);
            compare(findChild(control, "speedBackground").color.a, 0);

            player.speed = 1.25;
            mouseMove(root, 690, 390);
            compare(text.text, "1.25x");
            tryCompare(text, "color", Theme.neutral900);
            tryCompare(findChild(control, "speedBackground"), "color", Theme.rowHover);
            compare(control.Accessible.name, "Playback speed");
        }

        function test_speed_menu_lists_the_speeds_and_sets_one() {
            const player = Fixture.simulatedPlayer(100);
            const bar = makeBar(player);
            const control = findChild(bar, "speedControl");
            mouseClick(control);
            verify(bar.bar.isSpeedMenuOpen);
            const menu = findChild(control, "speedMenuModifier").menuItem;
            verify(menu);
            tryVerify(() => menu.width >= 125);
            const expected = ["0.75x", "1x", "1.25x", "1.5x", "1.75x", "2x"];
            const speeds = [0.75, 1, 1.25, 1.5, 1.75, 2];
            for (let i = 0; i < speeds.length; ++i) {
                const row = findChild(menu, "speedRow_" + speeds[i]);
                verify(row, expected[i]);
                compare(findChild(row, "rateText").text, expected[i]);
                compare(findChild(row, "checkMark").visible, speeds[i] === 1);
                compare(row.Accessible.selected, speeds[i] === 1);
            }
            // The menu hangs under the control, flush with its trailing edge.
            const controlRight = control.mapToItem(root, control.width, control.height);
            tryVerify(() => {
                const menuTopRight = menu.mapToItem(root, menu.width, 0);
                return Math.abs(menuTopRight.x - controlRight.x) < 0.01
                    && Math.abs(menuTopRight.y - controlRight.y - 8) < 0.01;
            });

            grabImage(root).save(Fixture.screenshotDir + "/speed-menu.png");

            mouseClick(findChild(menu, "speedRow_1.5"));
            compare(player.speed, 1.5);
            verify(!bar.bar.isSpeedMenuOpen);
        }

        function test_choosing_the_speed_in_use_only_closes() {
            const player = Fixture.simulatedPlayer(100);
            const bar = makeBar(player);
            const control = findChild(bar, "speedControl");
            mouseClick(control);
            const menu = findChild(control, "speedMenuModifier").menuItem;
            mouseClick(findChild(menu, "speedRow_1"));
            compare(player.speed, 1);
            verify(!bar.bar.isSpeedMenuOpen);
        }

        function test_escape_closes_the_menu() {
            const bar = makeBar(Fixture.simulatedPlayer(100));
            const control = findChild(bar, "speedControl");
            mouseClick(control);
            verify(bar.bar.isSpeedMenuOpen);
            keyClick(Qt.Key_Escape);
            tryVerify(() => !bar.bar.isSpeedMenuOpen);
            compare(findChild(control, "speedMenuModifier").menuItem, null);
            // The control opens it again afterwards.
            mouseClick(control);
            verify(findChild(control, "speedMenuModifier").menuItem);
        }

        function test_screenshot() {
            const player = Fixture.simulatedPlayer(195);
            player.seek(42, false);
            const bar = makeBar(player);
            waitForRendering(bar);
            verify(grabImage(bar).save(Fixture.screenshotDir + "/player-bar.png") !== false);
        }
    }
}
