import QtQuick
import QtTest
import Vesko.Act
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: toggleComponent
        VeskoModeToggle {}
    }

    Component {
        id: rowComponent
        EqualWidthHStack {
            spacing: 2
            Item { implicitWidth: 40; implicitHeight: 10 }
            Item { implicitWidth: 60; implicitHeight: 20 }
        }
    }

    TestCase {
        name: "VeskoModeToggle"
        when: windowShown

        function makeToggle(properties) {
            const toggle = createTemporaryObject(toggleComponent, stage, properties);
            verify(toggle);
            const changes = createTemporaryObject(signalSpy, stage, { target: toggle, signalName: "changeRequested" });
            return { toggle: toggle, changes: changes };
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }

        function test_onlyTheOtherSegmentAsksForAChange() {
            const made = makeToggle({ mode: "ask" });
            mouseClick(findChild(made.toggle, "askSegment"));
            compare(made.changes.count, 0);
            mouseClick(findChild(made.toggle, "actSegment"));
            compare(made.changes.count, 1);
            compare(made.changes.signalArguments[0][0], "act");
            // The toggle never changes its own mode.
            compare(made.toggle.mode, "ask");
        }

        function test_theChosenSegmentLooks_data() {
            return [
                { tag: "ask", mode: "ask", chosen: "askSegment", other: "actSegment",
                  fill: Theme.surfaceTop, ink: Theme.neutral900 },
                { tag: "act", mode: "act", chosen: "actSegment", other: "askSegment",
                  fill: Theme.token("modeAccent"), ink: Theme.token("onModeAccent") },
            ];
        }

        function test_theChosenSegmentLooks(data) {
            const made = makeToggle({ mode: data.mode, reduceMotion: true });
            const chosen = findChild(made.toggle, data.chosen);
            const other = findChild(made.toggle, data.other);
            compare(findChild(made.toggle, "indicatorFill").color, data.fill);
            compare(findChild(chosen, "segmentTitle").color, data.ink);
            compare(findChild(other, "segmentTitle").color, Theme.neutral500);
            compare(findChild(chosen, "segmentTitle").textFormat, Text.PlainText);
            // The indicator lies exactly behind the chosen segment.
            const indicator = findChild(made.toggle, "indicator");
            const row = findChild(made.toggle, "segments");
            compare(indicator.x, row.x + chosen.x);
            compare(indicator.width, chosen.width);
            verify(chosen.Accessible.selected);
            verify(!other.Accessible.selected);
        }

        function test_reducedMotionMovesAtOnce() {
            const made = makeToggle({ mode: "ask", reduceMotion: true });
            const indicator = findChild(made.toggle, "indicator");
            const before = indicator.x;
            made.toggle.mode = "act";
            verify(indicator.x > before);
            compare(findChild(made.toggle, "indicatorFill").color, Theme.token("modeAccent"));

            // With motion, the indicator slides over.
            made.toggle.reduceMotion = false;
            made.toggle.mode = "ask";
            verify(indicator.x > 3);
            tryCompare(indicator, "x", 3);
        }

        function test_bothSegmentsTakeTheWiderWidth() {
            const made = makeToggle({ mode: "ask", small: false });
            const ask = findChild(made.toggle, "askSegment");
            const act = findChild(made.toggle, "actSegment");
            compare(ask.width, act.width);
            const wider = Math.max(ask.implicitWidth, act.implicitWidth);
            compare(made.toggle.implicitWidth, 2 * wider + 2 + 6);
            compare(ask.height, 30);

            const small = makeToggle({ mode: "ask", small: true });
            compare(findChild(small.toggle, "askSegment").height, 26);
            verify(small.toggle.implicitWidth < made.toggle.implicitWidth);
        }

        function test_readsAsOneNamedControl() {
            const made = makeToggle({ mode: "act" });
            compare(made.toggle.Accessible.name, "Vesko mode");
            compare(findChild(made.toggle, "askSegment").Accessible.name, "Ask");
            compare(findChild(made.toggle, "actSegment").Accessible.name, "Act");
            compare(findChild(made.toggle, "askSegment").Accessible.role, Accessible.Button);
        }

        function test_equalWidthRow() {
            const row = createTemporaryObject(rowComponent, stage);
            compare(row.implicitWidth, 122);
            compare(row.implicitHeight, 20);
            wait(0);
            compare(row.children[0].width, 60);
            compare(row.children[1].x, 62);
            // The smaller child is centred on the row's height.
            compare(row.children[0].y, 5);
        }
    }
}
