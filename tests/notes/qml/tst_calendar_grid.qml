import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The popover's month in whole weeks from Monday: the weekday row is decoration, each day a cell
// of the model, and a click on a day passes its key on.
Item {
    id: root
    width: 400
    height: 400

    DateFilterModel {
        id: filter
        store: Fixture.store
        calendarActive: true
    }

    Component {
        id: gridComponent
        CalendarGrid {
            x: 10
            y: 10
            width: 280
            cells: filter.cells
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function cellsOf(grid) {
        const days = grid.children[1]; // the Grid of days, under the weekday row
        const found = [];
        for (let i = 0; i < days.children.length; ++i) {
            if (days.children[i].key !== undefined)
                found.push(days.children[i]);
        }
        return found;
    }

    function dayOf(key) {
        const parts = key.split("-").map(Number);
        return new Date(parts[0], parts[1] - 1, parts[2]).getDay();
    }

    TestCase {
        name: "CalendarGrid"
        when: windowShown

        function init() {
            Fixture.reset();
            filter.store = Fixture.store;
            filter.refresh();
        }

        function test_whole_weeks_data() {
            return [
                { tag: "this month", shift: 0 },
                { tag: "last month", shift: -1 },
                { tag: "a year on", shift: 12 }
            ];
        }

        function test_whole_weeks(data) {
            filter.shiftMonth(data.shift);
            const grid = createTemporaryObject(gridComponent, root);
            const cells = cellsOf(grid);
            compare(cells.length, filter.cells.rowCount());
            verify(cells.length >= 28);
            compare(cells.length % 7, 0);
            compare(dayOf(cells[0].key), 1); // Monday
            compare(dayOf(cells[cells.length - 1].key), 0); // Sunday
            verify(cells.some(cell => cell.isCurrentMonth && cell.day === 1));
            for (const cell of cells)
                compare(cell.Accessible.name, cell.key);
            filter.shiftMonth(-data.shift);
        }

        function test_weekday_row() {
            const grid = createTemporaryObject(gridComponent, root);
            const row = grid.children[0];
            const names = [];
            for (let i = 0; i < row.children.length; ++i) {
                const child = row.children[i];
                if (child.text === undefined)
                    continue;
                names.push(child.text);
                compare(child.textFormat, Text.PlainText);
                compare(child.Accessible.ignored, true);
            }
            compare(names, ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]);
        }

        function test_pick() {
            const grid = createTemporaryObject(gridComponent, root);
            const spy = createTemporaryObject(spyComponent, root, { target: grid, signalName: "picked" });
            const cell = cellsOf(grid).find(c => c.isCurrentMonth && c.day === 10);
            mouseClick(cell);
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], cell.key);
        }
    }
}
