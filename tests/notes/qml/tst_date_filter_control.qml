import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The date filter control and its popover on a fresh store per case: presets write the store's
// filter at once, and each way of closing keeps or drops the popover as it should.
Item {
    id: root
    width: 420
    height: 720

    Component {
        id: controlComponent
        DateFilterControl {
            x: 20
            y: 20
            width: 300
            store: Fixture.store
        }
    }

    TestCase {
        name: "DateFilterControl"
        when: windowShown

        function init() {
            Fixture.reset();
            Fixture.setNotes([{ id: "n-1", userId: "u-1", userEmail: "ada@example.com",
                                title: "Plan", createdAt: "2026-03-04T10:00:00Z",
                                status: "ready", summary: "s" }]);
        }

        function openControl() {
            const control = createTemporaryObject(controlComponent, root);
            mouseClick(findChild(control, "dateFilterTrigger"));
            tryVerify(() => findChild(control, "applyFilter") !== null);
            verify(control.isOpen);
            return control;
        }

        function test_presets_data() {
            return [
                { tag: "all", preset: "all", label: "All dates", active: false },
                { tag: "today", preset: "today", label: "Today", active: true },
                { tag: "yesterday", preset: "yesterday", label: "Yesterday", active: true },
                { tag: "7D", preset: "last7", label: "Last 7 days", active: true },
                { tag: "30D", preset: "last30", label: "Last 30 days", active: true }
            ];
        }

        function test_presets(data) {
            const control = openControl();
            const chip = findChild(control, "preset_" + data.preset);
            mouseClick(chip);
            compare(findChild(control, "dateFilterLabel").text, data.label);
            compare(findChild(control, "dateFilterTrigger").Accessible.description, data.label);
            compare(chip.Accessible.checked, true);
            compare(findChild(control, "clearFilterBadge").visible, data.active);
            verify(control.isOpen); // a chip writes the filter and leaves the popover open
        }

        // Closing never changes the filter; Reset and the clear badge change it and stay open.
        // Escape leaves it open: the keyboard closes it with its trigger (see below).
        function test_closing_data() {
            return [
                { tag: "Apply", how: "apply", open: false, label: "Last 7 days" },
                { tag: "the control again", how: "trigger", open: false, label: "Last 7 days" },
                { tag: "Escape", how: "escape", open: true, label: "Last 7 days" },
                { tag: "a click outside", how: "outside", open: false, label: "Last 7 days" },
                { tag: "Reset", how: "reset", open: true, label: "All dates" },
                { tag: "the clear badge", how: "badge", open: true, label: "All dates" }
            ];
        }

        function test_closing(data) {
            const control = openControl();
            mouseClick(findChild(control, "preset_last7"));
            if (data.how === "apply")
                mouseClick(findChild(control, "applyFilter"));
            else if (data.how === "trigger")
                mouseClick(findChild(control, "dateFilterTrigger"));
            else if (data.how === "escape")
                keyClick(Qt.Key_Escape);
            else if (data.how === "outside")
                mouseClick(root, root.width - 5, root.height - 5);
            else if (data.how === "reset")
                mouseClick(findChild(control, "resetFilter"));
            else if (data.how === "badge")
                mouseClick(findChild(control, "clearFilterBadge"));
            tryCompare(control, "isOpen", data.open);
            compare(findChild(control, "dateFilterLabel").text, data.label);
        }

        function test_keyboard_opens_and_closes() {
            const control = createTemporaryObject(controlComponent, root);
            const trigger = findChild(control, "dateFilterTrigger");
            compare(trigger.Accessible.name, "Filter notes by date range");
            trigger.forceActiveFocus();
            keyClick(Qt.Key_Space);
            verify(control.isOpen);
            const apply = findChild(control, "applyFilter");
            apply.forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(control.isOpen, false);
            trigger.forceActiveFocus();
            keyClick(Qt.Key_Return);
            verify(control.isOpen);
        }
    }
}
