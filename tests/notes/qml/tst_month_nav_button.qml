import QtQuick
import QtTest
import Vesko.Notes

// "Previous month" and "Next month": named by their caption, and one press per click, Space or
// Return.
Item {
    id: root
    width: 200
    height: 100

    Component {
        id: buttonComponent
        MonthNavButton {
            x: 20
            y: 20
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "MonthNavButton"
        when: windowShown

        function test_press_data() {
            return [
                { tag: "previous, click", icon: "chevronLeft", caption: "Previous month", how: "click" },
                { tag: "previous, Space", icon: "chevronLeft", caption: "Previous month", how: "space" },
                { tag: "next, Return", icon: "chevronRight", caption: "Next month", how: "return" },
                { tag: "next, screen reader", icon: "chevronRight", caption: "Next month", how: "press" }
            ];
        }

        function test_press(data) {
            const button = createTemporaryObject(buttonComponent, root,
                                                 { iconName: data.icon, caption: data.caption });
            compare(button.Accessible.name, data.caption);
            compare(button.Accessible.role, Accessible.Button);
            verify(button.activeFocusOnTab);
            const spy = createTemporaryObject(spyComponent, root,
                                              { target: button, signalName: "pressedOnce" });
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
