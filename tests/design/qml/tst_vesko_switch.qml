import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "VeskoSwitch"
        when: windowShown

        Component {
            id: signalSpy
            SignalSpy {}
        }

        Component {
            id: switchComponent
            VeskoSwitch {}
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
    }
}
