import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript
import PlaybackTestFixture

Item {
    id: root
    width: 300
    height: 360

    // The menu and the bar's model it reads, torn down together.
    Component {
        id: hostComponent
        Item {
            property alias menu: menu
            property alias bar: bar
            anchors.fill: parent

            AudioWavePlayerModel {
                id: bar
            }

            SpeedMenu {
                id: menu
                x: 20
                y: 20
                bar: bar
            }
        }
    }

    TestCase {
        name: "SpeedMenu"
        when: windowShown

        function make(speed) {
            const player = Fixture.simulatedPlayer(100);
            player.speed = speed;
            const host = createTemporaryObject(hostComponent, root);
            host.bar.player = player;
            host.bar.isSpeedMenuOpen = true;
            verify(host.menu);
            return host.menu;
        }

        function test_rows_in_order_with_the_speed_in_use_ticked_data() {
            return [{ tag: "1x", speed: 1 }, { tag: "1.75x", speed: 1.75 }];
        }

        function test_rows_in_order_with_the_speed_in_use_ticked(data) {
            const menu = make(data.speed);
            const speeds = [0.75, 1, 1.25, 1.5, 1.75, 2];
            let lastY = -1;
            for (const speed of speeds) {
                const row = findChild(menu, "speedRow_" + speed);
                verify(row, String(speed));
                verify(row.y > lastY);
                lastY = row.y;
                compare(row.isSelected, speed === data.speed);
                compare(findChild(row, "checkMark").visible, speed === data.speed);
            }
            verify(menu.width >= 125);
            compare(findChild(menu, "speedHeader").text, "PLAYBACK SPEED");
            compare(menu.Accessible.role, Accessible.PopupMenu);
        }

        function test_a_row_sets_the_speed_and_closes_data() {
            return [
                { tag: "another speed", from: 1, to: 1.5 },
                { tag: "the speed in use", from: 1.25, to: 1.25 }
            ];
        }

        function test_a_row_sets_the_speed_and_closes(data) {
            const menu = make(data.from);
            mouseClick(findChild(menu, "speedRow_" + data.to));
            compare(menu.bar.player.speed, data.to);
            verify(!menu.bar.isSpeedMenuOpen);
        }
    }
}
