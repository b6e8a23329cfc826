import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 200
    height: 120

    Component {
        id: buttonComponent
        PlayPauseButton {
            x: 40
            y: 40
            accessibleName: "Play recording"
            helpText: "Play (Space)"
        }
    }

    TestCase {
        name: "PlayPauseButton"
        when: windowShown

        function make(props) {
            const button = createTemporaryObject(buttonComponent, root, props);
            verify(button);
            return button;
        }

        function test_glyph_and_ring_data() {
            return [
                { tag: "paused", playing: false, buffering: false, icon: "play", offset: 1, ring: false },
                { tag: "playing", playing: true, buffering: false, icon: "pause", offset: 0, ring: false },
                { tag: "waiting for audio", playing: true, buffering: true, icon: "pause", offset: 0, ring: true }
            ];
        }

        function test_glyph_and_ring(data) {
            const button = make({ isPlaying: data.playing, isBuffering: data.buffering });
            const icon = findChild(button, "playIcon");
            compare(icon.name, data.icon);
            // The play triangle sits 1 pt right of centre so that it looks centred.
            compare(icon.anchors.horizontalCenterOffset, data.offset);
            const ring = findChild(button, "bufferingRing");
            compare(ring.visible, data.ring);
            compare(ring.width, 38);
            compare(ring.Accessible.ignored, true);
            compare(button.width, 32);
            compare(button.height, 32);
        }

        function test_the_ring_turns_only_while_shown() {
            const button = make({ isPlaying: true, isBuffering: true });
            const ring = findChild(button, "bufferingRing");
            const start = ring.rotation;
            if (Theme.reduceMotion) {
                wait(100);
                compare(ring.rotation, start);
            } else {
                tryVerify(() => ring.rotation !== start, 1000);
            }
            button.isBuffering = false;
            const stopped = ring.rotation;
            wait(100);
            compare(ring.rotation, stopped);
        }

        function test_click_and_return_activate_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_activate(data) {
            const button = make({ isPlaying: false, isBuffering: false });
            const spy = createTemporaryObject(spyComponent, root, { target: button });
            if (data.key) {
                button.forceActiveFocus();
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(button);
            }
            compare(spy.count, 1);
            compare(button.Accessible.name, "Play recording");
            compare(button.Accessible.role, Accessible.Button);
            verify(button.activeFocusOnTab);
        }

        function test_hover_lightens_the_circle() {
            const button = make({ isPlaying: false, isBuffering: false });
            const circle = findChild(button, "playCircle");
            compare(circle.color, Theme.ink);
            mouseMove(button, 16, 16);
            tryCompare(circle, "color", Theme.token("playerButtonHover"));
            mouseMove(root, 1, 1);
            tryCompare(circle, "color", Theme.ink);
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }
}
