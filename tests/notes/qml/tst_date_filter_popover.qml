import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The date popover on its own (the control around it has its own test): a dialog that takes the
// keyboard, its month buttons, a day picked into a range, and Reset and Apply from the keyboard.
Item {
    id: root
    width: 400
    height: 600

    DateFilterModel {
        id: filterModel
        calendarActive: true
    }

    Component {
        id: popoverComponent
        DateFilterPopover {
            x: 20
            y: 20
            width: 280
            filter: filterModel
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function byName(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.visible && child.Accessible.role === Accessible.Button
                    && child.Accessible.name === name)
                return child;
            const found = byName(child, name);
            if (found)
                return found;
        }
        return null;
    }

    function plainTexts(item, bad) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.textFormat !== undefined && child.text !== undefined
                    && child.textFormat !== Text.PlainText)
                bad.push(child.text);
            plainTexts(child, bad);
        }
        return bad;
    }

    TestCase {
        name: "DateFilterPopover"
        when: windowShown

        function init() {
            Fixture.reset();
            filterModel.store = Fixture.store;
            filterModel.reset();
        }

        function test_dialog() {
            const popover = createTemporaryObject(popoverComponent, root);
            compare(popover.Accessible.role, Accessible.Dialog);
            compare(popover.Accessible.name, "Date range");
            verify(popover.activeFocus);
            compare(findChild(popover, "rangeStart").Accessible.name, "Start Anytime");
            compare(findChild(popover, "rangeEnd").Accessible.name, "End Today");
            compare(plainTexts(popover, []), []);
        }

        function test_month_buttons_data() {
            return [
                { tag: "previous", first: "Previous month", back: "Next month" },
                { tag: "next", first: "Next month", back: "Previous month" }
            ];
        }

        function test_month_buttons(data) {
            const popover = createTemporaryObject(popoverComponent, root);
            const title = findChild(popover, "monthTitle");
            const shown = title.text;
            compare(title.Accessible.name, shown);
            compare(title.textFormat, Text.PlainText);
            const first = byName(popover, data.first);
            verify(first, data.first);
            mouseClick(first);
            verify(title.text !== shown);
            compare(title.text, filterModel.monthTitle);
            const back = byName(popover, data.back);
            back.forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(title.text, shown);
            // Moving through months leaves the filter alone.
            compare(filterModel.preset, "all");
        }

        function test_pick_day() {
            const popover = createTemporaryObject(popoverComponent, root);
            const days = findChild(popover, "calendarDays");
            let cell = null;
            for (let i = 0; i < days.children.length; ++i) {
                const c = days.children[i];
                if (c.key !== undefined && c.isCurrentMonth && c.day === 10)
                    cell = c;
            }
            verify(cell);
            mouseClick(cell);
            compare(filterModel.preset, "custom");
            verify(findChild(popover, "rangeStart").text !== "Anytime");
            tryCompare(cell.Accessible, "checked", true);
        }

        function test_keys_data() {
            return [
                { tag: "Apply, Space", button: "applyFilter", key: Qt.Key_Space, closes: 1, preset: "last7" },
                { tag: "Apply, Return", button: "applyFilter", key: Qt.Key_Return, closes: 1, preset: "last7" },
                { tag: "Reset, Space", button: "resetFilter", key: Qt.Key_Space, closes: 0, preset: "all" },
                { tag: "Reset, Return", button: "resetFilter", key: Qt.Key_Return, closes: 0, preset: "all" },
                { tag: "Escape", button: "", key: Qt.Key_Escape, closes: 0, preset: "last7" }
            ];
        }

        function test_keys(data) {
            const popover = createTemporaryObject(popoverComponent, root);
            const spy = createTemporaryObject(spyComponent, root, { target: popover, signalName: "close" });
            filterModel.applyPreset("last7");
            const button = data.button === "" ? null : findChild(popover, data.button);
            if (button) {
                compare(button.Accessible.role, Accessible.Button);
                verify(button.activeFocusOnTab);
                button.forceActiveFocus();
            }
            keyClick(data.key);
            compare(spy.count, data.closes);
            compare(filterModel.preset, data.preset);
        }
    }
}
