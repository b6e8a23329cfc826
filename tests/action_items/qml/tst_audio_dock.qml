import QtQuick
import QtTest
import HubTestFixture
import Vesko.ActionItems
import Vesko.Design

Item {
    id: root
    width: 800
    height: 200

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    ActionItemsHubModel { id: hub }
    property ActionItemsAudioPlayer shownPlayer: null

    Component {
        id: playerComponent
        ActionItemsAudioPlayer {}
    }

    Component {
        id: dockComponent
        ActionItemsAudioDock {
            x: 40
            y: 60
            width: 720
            player: root.shownPlayer
        }
    }

    TestCase {
        name: "ActionItemsAudioDock"
        when: windowShown

        function init() {
            Fixture.reset(true);
            hub.refreshFrom(Fixture.store);
        }

        function test_dock_follows_the_player() {
            const player = createTemporaryObject(playerComponent, root);
            Fixture.script(player);
            player.playItem(hub, Fixture.keyOf("n1", "a"), Fixture.store);
            root.shownPlayer = player;
            const dock = createTemporaryObject(dockComponent, root);
            compare(findChild(dock, "dockTask").text, "Send the deck");
            compare(findChild(dock, "dockMeeting").text, "Loading recording…");
            compare(findChild(dock, "dockPlay").Accessible.name, "Loading");
            verify(findChild(dock, "bufferingRing").visible);
            compare(findChild(dock, "totalTime").text, "10:00");
            compare(findChild(dock, "elapsedTime").text, "1:05");
            compare(findChild(dock, "skipBack").Accessible.name, "Back 10 seconds");
            compare(findChild(dock, "skipForward").Accessible.name, "Forward 10 seconds");
            compare(findChild(dock, "positionSlider").Accessible.description, "1:05 of 10:00");

            tryVerify(() => Fixture.loadedRecordings() === 1);
            Fixture.readyRecording(312);
            tryCompare(findChild(dock, "totalTime"), "text", "5:12");
            // The elapsed time keeps its width as it runs.
            const elapsed = findChild(dock, "elapsedTime");
            compare(elapsed.text, "1:05");
            const width = elapsed.implicitWidth;
            player.seek(48);
            tryCompare(elapsed, "text", "0:48");
            compare(elapsed.implicitWidth, width);
            player.togglePlayback();
            compare(findChild(dock, "dockPlay").Accessible.name, "Play");
            compare(findChild(dock, "dockMeeting").text, "Weekly <b>sync</b>");
            if (Fixture.screenshotDir !== "")
                grabImage(root).save(Fixture.screenshotDir + "/audio-dock.png");

            mouseClick(findChild(dock, "dockClose"));
            verify(!player.hasTrack);
            dock.destroy(); // before its player
            wait(0);
        }

        function test_no_known_length() {
            Fixture.reset(false);
            root.shownPlayer = createTemporaryObject(playerComponent, root);
            const dock = createTemporaryObject(dockComponent, root);
            compare(findChild(dock, "totalTime").text, "–:––");
            compare(findChild(dock, "positionSlider").enabled, false);
            compare(findChild(dock, "elapsedTime").text, "0:00");
            dock.destroy(); // before its player
            wait(0);
        }
    }
}
