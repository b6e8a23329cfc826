import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript
import PlaybackTestFixture

Item {
    id: root
    width: 300
    height: 360

    // The control and the bar's model it reads, torn down together.
    Component {
        id: hostComponent
        Item {
            property alias button: button
            property alias bar: bar
            anchors.fill: parent

            AudioWavePlayerModel {
                id: bar
            }

            PlayerSpeedButton {
                id: button
                x: 150
                y: 20
                bar: bar
            }
        }
    }

    TestCase {
        name: "PlayerSpeedButton"
        when: windowShown

        function make() {
            const host = createTemporaryObject(hostComponent, root);
            host.bar.player = Fixture.simulatedPlayer(100);
            verify(host.button);
            return host.button;
        }

        function test_label_and_marking_data() {
            return [
                { tag: "normal", speed: 1, text: "1x", marked: false },
                { tag: "slower", speed: 0.75, text: "0.75x", marked: true },
                { tag: "faster", speed: 2, text: "2x", marked: true }
            ];
        }

        function test_label_and_marking(data) {
            const button = make();
            button.bar.selectSpeed(data.speed);
            const text = findChild(button, "speedText");
            compare(text.text, data.text);
            compare(text.textFormat, Text.PlainText);
            tryCompare(text, "color", data.marked ? Theme.neutral900 : Theme.neutral600);
            const background = findChild(button, "speedBackground");
            if (data.marked)
                tryCompare(background, "color", Theme.rowHover);
            else
                compare(background.color.a, 0);
            compare(button.height, 26);
            compare(button.Accessible.name, "Playback speed");
            compare(button.Accessible.description, data.text);
        }

        function test_click_and_return_toggle_the_menu_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_toggle_the_menu(data) {
            const button = make();
            const chevron = findChild(button, "speedChevron");
            const activate = () => {
                if (data.key) {
                    button.forceActiveFocus();
                    keyClick(Qt.Key_Return);
                } else {
                    mouseClick(button);
                }
            };
            activate();
            verify(button.bar.isSpeedMenuOpen);
            verify(findChild(button, "speedMenuModifier").menuItem);
            tryCompare(chevron, "rotation", 180);
            // Open, the control keeps its emphasis with the pointer away.
            mouseMove(root, 1, 350);
            compare(findChild(button, "speedBackground").color, Theme.neutral100);
            activate();
            verify(!button.bar.isSpeedMenuOpen);
            tryCompare(chevron, "rotation", 0);
        }

        function test_a_press_outside_closes_the_menu() {
            const button = make();
            mouseClick(button);
            verify(button.bar.isSpeedMenuOpen);
            mousePress(root, 5, 340);
            mouseRelease(root, 5, 340);
            tryVerify(() => !button.bar.isSpeedMenuOpen);
        }
    }
}
