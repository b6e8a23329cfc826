import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "HoverButton"
        when: windowShown

        Component {
            id: signalSpy
            SignalSpy {}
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
    }
}
