import QtQuick
import QtTest
import Vesko.Notes

// The top bar's square icon button: a button that takes the keyboard and clicks once per click,
// Space or Return; its icon is decoration and the caller names it.
Item {
    id: root
    width: 200
    height: 100

    Component {
        id: buttonComponent
        HeaderIconButton {
            x: 20
            y: 20
            help: "Copy note as Markdown"
            Accessible.name: "Copy note in Markdown format"
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "HeaderIconButton"
        when: windowShown

        function test_click_data() {
            return [
                { tag: "click, round caps", caps: true, how: "click" },
                { tag: "Space", caps: false, how: "space" },
                { tag: "Return", caps: true, how: "return" },
                { tag: "screen reader", caps: false, how: "press" }
            ];
        }

        function test_click(data) {
            const button = createTemporaryObject(buttonComponent, root,
                                                 { iconName: "copy", roundCaps: data.caps });
            compare(button.Accessible.name, "Copy note in Markdown format");
            compare(button.Accessible.role, Accessible.Button);
            verify(button.activeFocusOnTab);
            compare(button.width, 28);
            compare(button.height, 28);
            const spy = createTemporaryObject(spyComponent, root,
                                              { target: button, signalName: "clicked" });
            if (data.how === "click") {
                mouseClick(button);
            } else if (data.how === "press") {
                button.Accessible.pressAction();
            } else {
                button.forceActiveFocus();
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return);
            }
            compare(spy.count, 1);
        }
    }
}
