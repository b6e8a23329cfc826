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
        PlayerSkipButton {
            x: 40
            y: 40
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "PlayerSkipButton"
        when: windowShown

        function test_glyph_follows_the_seconds_data() {
            return [
                { tag: "back", seconds: -15, shown: 15, forward: false, scale: -1 },
                { tag: "forward", seconds: 15, shown: 15, forward: true, scale: 1 },
                { tag: "fraction cut", seconds: -7.9, shown: 7, forward: false, scale: -1 }
            ];
        }

        function test_glyph_follows_the_seconds(data) {
            const button = createTemporaryObject(buttonComponent, root,
                                                 { seconds: data.seconds, name: "Skip" });
            const glyph = findChild(button, "skipGlyph");
            compare(glyph.seconds, data.shown);
            compare(glyph.forward, data.forward);
            compare(button.width, 28);
            compare(button.height, 28);
        }

        function test_hover_shades_the_circle_and_darkens_the_arrow() {
            const button = createTemporaryObject(buttonComponent, root,
                                                 { seconds: 15, name: "Forward 15 seconds" });
            const circle = findChild(button, "skipCircle");
            const glyph = findChild(button, "skipGlyph");
            compare(circle.color.a, 0);
            compare(glyph.color, Theme.neutral600);
            mouseMove(button, 14, 14);
            tryCompare(circle, "color", Theme.borderTint(0x000000, 0.05));
            tryCompare(glyph, "color", Theme.neutral900);
        }

        function test_click_and_return_activate_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_activate(data) {
            const button = createTemporaryObject(buttonComponent, root,
                                                 { seconds: -15, name: "Back 15 seconds" });
            const spy = createTemporaryObject(spyComponent, root, { target: button });
            if (data.key) {
                button.forceActiveFocus();
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(button);
            }
            compare(spy.count, 1);
            compare(button.Accessible.name, "Back 15 seconds");
            compare(button.Accessible.role, Accessible.Button);
        }
    }
}
