import QtQuick
import QtTest
import Vesko.Design
import Vesko.Notes

// One day of the calendar: named by its day key, checked inside the chosen range, its number in
// plain text, and a pick per click, Space or Return on a day of the month shown (days of the
// neighbouring months are disabled).
Item {
    id: root
    width: 200
    height: 100

    Component {
        id: cellComponent
        CalendarDayCell {
            x: 20
            y: 20
            width: 36
            key: "2026-03-04"
            day: 4
            isToday: false
            hasNote: false
            leftRadius: 6
            rightRadius: 6
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function findText(item, wanted) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.textFormat !== undefined && child.text === wanted)
                return child;
            const found = findText(child, wanted);
            if (found)
                return found;
        }
        return null;
    }

    // A colour read from a property follows the property; this one stays.
    function copy(colour) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a);
    }

    TestCase {
        name: "CalendarDayCell"
        when: windowShown

        function test_shows_data() {
            return [
                { tag: "plain day", current: true, endpoint: false, range: false, checked: false },
                { tag: "range end", current: true, endpoint: true, range: false, checked: true },
                { tag: "inside the range", current: true, endpoint: false, range: true, checked: true },
                { tag: "another month", current: false, endpoint: false, range: false, checked: false }
            ];
        }

        function test_shows(data) {
            const cell = createTemporaryObject(cellComponent, root, {
                isCurrentMonth: data.current, isEndpoint: data.endpoint, isInRange: data.range });
            compare(cell.Accessible.role, Accessible.Button);
            compare(cell.Accessible.name, "2026-03-04");
            compare(cell.Accessible.checkable, true);
            compare(cell.Accessible.checked, data.checked);
            compare(cell.enabled, data.current);
            const number = findText(cell, "4");
            verify(number);
            compare(number.textFormat, Text.PlainText);
        }

        function test_pick_data() {
            return [
                { tag: "click", current: true, how: "click", count: 1 },
                { tag: "Space", current: true, how: "space", count: 1 },
                { tag: "Return", current: true, how: "return", count: 1 },
                { tag: "screen reader", current: true, how: "press", count: 1 },
                { tag: "another month, click", current: false, how: "click", count: 0 },
                { tag: "another month, screen reader", current: false, how: "press", count: 0 }
            ];
        }

        function test_pick(data) {
            const cell = createTemporaryObject(cellComponent, root, {
                isCurrentMonth: data.current, isEndpoint: false, isInRange: false });
            const spy = createTemporaryObject(spyComponent, root, { target: cell, signalName: "picked" });
            if (data.how === "click") {
                mouseClick(cell);
            } else if (data.how === "press") {
                cell.Accessible.pressAction();
            } else {
                cell.forceActiveFocus();
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return);
            }
            compare(spy.count, data.count);
            if (data.count > 0)
                compare(spy.signalArguments[0][0], "2026-03-04");
        }

        function test_a_pick_shows_at_once_while_hover_eases_data() {
            return [
                { tag: "an end of the range", endpoint: true, range: false },
                { tag: "inside the range", endpoint: false, range: true }
            ];
        }

        // The pointer's tint eases in, but the range's look stands at once, in one piece with the
        // squared sides of a range day.
        function test_a_pick_shows_at_once_while_hover_eases(data) {
            const cell = createTemporaryObject(cellComponent, root, {
                isCurrentMonth: true, isEndpoint: false, isInRange: false });
            const fill = findChild(cell, "dayFill");
            const before = copy(fill.color);
            mouseMove(cell, cell.width / 2, cell.height / 2);
            verify(cell.hovered);
            if (!Theme.reduceMotion)
                verify(Qt.colorEqual(fill.color, before), "the hover tint eases in");
            tryVerify(() => cell.hoverLevel === 1);
            const hovered = copy(fill.color);
            verify(!Qt.colorEqual(hovered, before));

            cell.isEndpoint = data.endpoint;
            cell.isInRange = data.range;
            const picked = copy(fill.color);
            verify(!Qt.colorEqual(picked, hovered));
            wait(Theme.motion(120) + 50);
            verify(Qt.colorEqual(fill.color, picked), "nothing eases after the pick");
        }
    }
}
