import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "Controls"
        when: windowShown

        Component {
            id: switchComponent
            VeskoSwitch {}
        }

        Component {
            id: buttonComponent
            HoverButton {
                id: button
                property int runs: 0
                width: 80
                height: 30
                onClicked: button.runs++
                Rectangle { anchors.fill: parent; color: button.lit ? "red" : "transparent" }
            }
        }

        Component {
            id: rowComponent
            MenuRow {
                width: 220
                iconName: "copy"
                title: "Copy link"
            }
        }

        Component {
            id: spinnerComponent
            RingSpinner { size: 20; lineWidth: 10; track: "grey"; arc: "blue"; period: 1 }
        }

        Component {
            id: skeletonComponent
            Item {
                width: 300
                property alias free: free
                property alias fixed: fixed
                SkeletonBlock { id: free; height: 12 }
                SkeletonBlock { id: fixed; width: 120; height: 12 }
            }
        }

        function test_switch_data() {
            return [
                { tag: "off, enabled", isOn: false, disabled: false, after: true, opacity: 1, toggles: 1 },
                { tag: "on, enabled", isOn: true, disabled: false, after: false, opacity: 1, toggles: 1 },
                { tag: "off, disabled", isOn: false, disabled: true, after: false, opacity: 0.5, toggles: 0 },
                { tag: "on, disabled", isOn: true, disabled: true, after: true, opacity: 0.5, toggles: 0 }
            ];
        }

        function test_switchByKeyboardAndReader_data() {
            return [
                { tag: "space", how: "space" },
                { tag: "return", how: "return" },
                { tag: "screen reader", how: "toggle" }
            ];
        }

        function test_switchByKeyboardAndReader(data) {
            const control = createTemporaryObject(switchComponent, stage, { isOn: false });
            control.Accessible.name = "Stay signed in";
            if (data.how === "toggle") {
                control.Accessible.toggleAction();
            } else {
                control.forceActiveFocus(Qt.TabFocusReason);
                verify(findChild(control, "focusRing").visible);
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return);
            }
            compare(control.isOn, true);
            compare(control.Accessible.role, Accessible.CheckBox);
            compare(control.Accessible.checked, true);
        }

        function test_switch(data) {
            const control = createTemporaryObject(switchComponent, stage, { isOn: data.isOn, disabled: data.disabled });
            const toggled = signalSpy.createObject(control, { target: control, signalName: "switched" });
            compare(control.width, 44);
            compare(control.height, 24);
            mouseClick(control);
            compare(control.isOn, data.after);
            compare(control.opacity, data.opacity);
            compare(toggled.count, data.toggles);
            const knob = findChild(control, "knob");
            tryCompare(knob, "x", data.after ? 44 - 18 - 3 : 3);
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }

        function test_hoverButton_data() {
            return [
                { tag: "enabled", enabled: true, lit: true, runs: 1 },
                { tag: "disabled", enabled: false, lit: false, runs: 0 }
            ];
        }

        function test_hoverButton(data) {
            const button = createTemporaryObject(buttonComponent, stage, { enabled: data.enabled });
            const clicked = signalSpy.createObject(button, { target: button, signalName: "clicked" });
            compare(button.lit, false);
            mouseMove(button, 10, 10);
            tryCompare(button, "lit", data.lit);
            mouseClick(button, 2, 2);
            compare(button.runs, data.runs);
            compare(clicked.count, data.runs);
            mouseMove(stage, 390, 290);
            tryCompare(button, "lit", false);
        }

        function test_hoverButtonKeys_data() {
            return [
                { tag: "space", key: Qt.Key_Space },
                { tag: "return", key: Qt.Key_Return },
                { tag: "enter", key: Qt.Key_Enter }
            ];
        }

        function test_hoverButtonKeys(data) {
            const button = createTemporaryObject(buttonComponent, stage);
            button.forceActiveFocus(Qt.TabFocusReason);
            keyClick(data.key);
            compare(button.runs, 1);
            compare(button.Accessible.role, Accessible.Button);
        }

        function test_menuRow_data() {
            return [
                { tag: "normal idle", danger: false, hover: false, icon: Theme.neutral500, title: Theme.neutral800, fill: "transparent" },
                { tag: "normal hovered", danger: false, hover: true, icon: Theme.neutral900, title: Theme.ink, fill: Theme.neutral100 },
                { tag: "danger idle", danger: true, hover: false, icon: Theme.danger, title: Theme.danger, fill: "transparent" },
                { tag: "danger hovered", danger: true, hover: true, icon: Theme.dangerStrong, title: Theme.dangerStrong, fill: Theme.dangerSurface },
            ];
        }

        function test_menuRow(data) {
            const row = createTemporaryObject(rowComponent, stage, { danger: data.danger });
            if (data.hover)
                mouseMove(row, 30, 5);
            tryVerify(() => row.lit === data.hover);
            compare(row.Accessible.name, "Copy link");
            compare(findChild(row, "menuRowTitle").textFormat, Text.PlainText);
            verify(Qt.colorEqual(row.iconColor, data.icon));
            verify(Qt.colorEqual(row.titleColor, data.title));
            verify(Qt.colorEqual(row.highlightColor, data.fill));
        }

        function test_menuRowInADisabledPartShowsNoHighlight() {
            const row = createTemporaryObject(rowComponent, stage, { enabled: false });
            mouseMove(row, 30, 5);
            wait(20);
            compare(row.lit, false);
            verify(Qt.colorEqual(row.highlightColor, "transparent"));
        }

        function test_spinner() {
            const spinner = createTemporaryObject(spinnerComponent, stage);
            compare(spinner.spinning, true);
            compare(spinner.Accessible.name, "Loading");
            compare(spinner.implicitWidth, 20);
            const ring = findChild(spinner, "ring");
            compare(ring.diameter, 10, "a thick line still stays inside the square");
            tryVerify(() => ring.rotation > 0);
        }

        Component {
            id: shimmerComponent
            Item {
                width: 100
                height: 10
                property alias shimmer: shimmer
                Rectangle { id: block; anchors.fill: parent; color: "grey" }
                Shimmer { id: shimmer; anchors.fill: parent; target: block }
            }
        }

        function test_shimmerPairs_data() {
            return [
                { tag: "default", colors: null, stops: null, count: 5 },
                { tag: "more colours", colors: ["red", "green", "blue"], stops: [0, 1], count: 2 },
                { tag: "more stops", colors: ["red"], stops: [0, 0.5, 1], count: 1 }
            ];
        }

        function test_shimmerPairs(data) {
            const holder = createTemporaryObject(shimmerComponent, stage);
            if (data.colors)
                holder.shimmer.colors = data.colors;
            if (data.stops)
                holder.shimmer.stops = data.stops;
            compare(holder.shimmer.pairs.length, data.count);
            compare(holder.shimmer.period, 1.8);
            tryVerify(() => holder.shimmer.phase > 0, 1000, "the band sweeps");
        }

        Component {
            id: frameComponent
            Item {
                x: 10
                y: 20
                width: 50
                height: 40
                property alias reader: reader
                property var frames: []
                WindowFrameReader {
                    id: reader
                    anchors.fill: parent
                    onChange: frame => parent.frames.push(frame)
                }
            }
        }

        function test_frameReaderReportsMovesOnly() {
            const holder = createTemporaryObject(frameComponent, stage);
            waitForRendering(holder);
            compare(holder.frames.length, 1);
            compare(holder.reader.frame, Qt.rect(10, 20, 50, 40));
            wait(50);
            compare(holder.frames.length, 1, "a still view reports once");
            holder.x = 30;
            tryCompare(holder.reader, "frame", Qt.rect(30, 20, 50, 40));
            holder.width = 60;
            tryCompare(holder.reader, "frame", Qt.rect(30, 20, 60, 40));
            compare(holder.frames.length, 3);
        }

        function test_skeletonWidth() {
            const holder = createTemporaryObject(skeletonComponent, stage);
            compare(holder.free.width, 300);
            compare(holder.fixed.width, 120);
            holder.width = 200;
            compare(holder.free.width, 200);
            compare(holder.fixed.width, 120);
        }
    }
}
