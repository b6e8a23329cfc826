import QtQuick
import QtQuick.Window
import QtTest
import Vesko.Design

// The shared clock of looping decorations: it steps only while wanted, visible, and on a window
// that is shown; every running clock steps on the same timer event.
Item {
    id: stage
    width: 200
    height: 200

    Component {
        id: clockComponent
        Item {
            property alias clock: clock
            AmbientClock { id: clock }
        }
    }

    Component {
        id: windowComponent
        Window {
            property alias clock: clock
            width: 100
            height: 100
            AmbientClock { id: clock }
        }
    }

    TestCase {
        name: "AmbientClock"
        when: windowShown

        function test_stops_data() {
            return [
                { tag: "not running", stop: holder => { holder.clock.running = false } },
                { tag: "its item hidden", stop: holder => { holder.clock.visible = false } },
                { tag: "an ancestor hidden", stop: holder => { holder.visible = false } },
                { tag: "taken off the window", stop: holder => { holder.parent = null } }
            ];
        }

        function test_stops(data) {
            const holder = createTemporaryObject(clockComponent, stage);
            tryVerify(() => holder.clock.elapsed > 0, 1000, "it steps on screen");
            verify(holder.clock.ticking);
            data.stop(holder);
            verify(!holder.clock.ticking);
            const stopped = holder.clock.elapsed;
            wait(200);
            compare(holder.clock.elapsed, stopped, "no step after it stopped");
        }

        function test_window_states_data() {
            return [
                { tag: "hidden", leave: w => w.hide() },
                { tag: "minimised", leave: w => w.showMinimized() }
            ];
        }

        function test_window_states(data) {
            const window = createTemporaryObject(windowComponent, null);
            window.show();
            tryVerify(() => window.clock.ticking, 2000, "it runs on a shown window");
            tryVerify(() => window.clock.elapsed > 0, 1000);
            data.leave(window);
            tryVerify(() => !window.clock.ticking, 2000, "it stops when the window goes");
            const stopped = window.clock.elapsed;
            wait(200);
            compare(window.clock.elapsed, stopped);
            window.showNormal();
            tryVerify(() => window.clock.ticking, 2000, "it runs again when the window comes back");
            tryVerify(() => window.clock.elapsed > stopped, 1000);
        }

        function test_clocks_step_together() {
            const first = createTemporaryObject(clockComponent, stage);
            const second = createTemporaryObject(clockComponent, stage);
            tryVerify(() => first.clock.elapsed > 0 && second.clock.elapsed > 0, 1000);
            // Any step of one is a step of the other: a frame shows both moved.
            const firstSteps = [];
            const secondSteps = [];
            first.clock.elapsedChanged.connect(() => firstSteps.push(Date.now()));
            second.clock.elapsedChanged.connect(() => secondSteps.push(Date.now()));
            wait(300);
            verify(firstSteps.length > 0);
            compare(secondSteps.length, firstSteps.length);
            verify(first.clock.rate <= 30, "fewer steps than display refreshes");
        }
    }
}
