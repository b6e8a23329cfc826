import QtQuick
import QtTest
import Vesko.Notes

// The round clear badge of the date filter: a named button that asks once for a clear, by
// pointer or keyboard.
Item {
    id: root
    width: 200
    height: 100

    Component {
        id: badgeComponent
        ClearFilterBadge {
            x: 20
            y: 20
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "ClearFilterBadge"
        when: windowShown

        function test_reads_as_a_named_button() {
            const badge = createTemporaryObject(badgeComponent, root);
            compare(badge.Accessible.name, "Clear date filter");
            compare(badge.Accessible.role, Accessible.Button);
            verify(badge.activeFocusOnTab);
            compare(badge.width, 16);
        }

        function test_clear_data() {
            return [
                { tag: "click", how: "click" },
                { tag: "Space", how: "space" },
                { tag: "Return", how: "return" },
                { tag: "screen reader press", how: "press" }
            ];
        }

        function test_clear(data) {
            const badge = createTemporaryObject(badgeComponent, root);
            const spy = createTemporaryObject(spyComponent, root, { target: badge, signalName: "clear" });
            if (data.how === "click") {
                mouseClick(badge);
            } else if (data.how === "press") {
                badge.Accessible.pressAction();
            } else {
                badge.forceActiveFocus();
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return);
            }
            compare(spy.count, 1);
        }
    }
}
