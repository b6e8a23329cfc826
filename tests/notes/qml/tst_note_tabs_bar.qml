import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// A note's tab row on a fresh store per case: which tabs it shows and in what order, which one is
// active, what a click does (a first click activates, a second one on a summary opens its menu),
// and the "+" button that adds a summary.
Item {
    id: root
    width: 900
    height: 300

    Component {
        id: barComponent
        NoteTabsBar {
            width: root.width
            store: Fixture.store
            noteId: "n-1"
        }
    }

    function note(more) {
        const base = { id: "n-1", userId: "u-1", userEmail: "ada@example.com", title: "Sync",
                       createdAt: "2026-03-04T10:00:00Z", status: "ready", summary: "Summary",
                       transcript: [{ speakerId: "s", start: 0, end: 2, text: "hi" }] };
        for (const key in more)
            base[key] = more[key];
        return base;
    }

    // The tab buttons, in layout order.
    function tabsOf(item) {
        const found = [];
        const walk = at => {
            for (let i = 0; i < at.children.length; ++i) {
                const child = at.children[i];
                if (child.Accessible.role === Accessible.PageTab && child.visible)
                    found.push(child);
                walk(child);
            }
        };
        walk(item);
        return found;
    }

    TestCase {
        name: "NoteTabsBar"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_tabs_data() {
            return [
                { tag: "summary only", more: {}, names: ["Transcript", "Summary"], active: "Summary" },
                { tag: "further summaries",
                  more: { summaries: [{ id: "s9", templateName: "Minutes", content: "# M" },
                                      { id: "s10", templateName: "<b>Sales</b> call", content: "x" }] },
                  names: ["Transcript", "Summary", "Minutes", "<b>Sales</b> call"], active: "Summary" }
            ];
        }

        function test_tabs(data) {
            Fixture.setNotes([note(data.more)]);
            const bar = createTemporaryObject(barComponent, root);
            const tabs = tabsOf(bar);
            compare(tabs.map(tab => tab.Accessible.name), data.names);
            compare(tabs.filter(tab => tab.Accessible.selected).map(tab => tab.Accessible.name),
                    [data.active]);
            for (const tab of tabs)
                verify(tab.activeFocusOnTab, tab.Accessible.name + " takes the keyboard");
        }

        function test_clicks_data() {
            return [
                { tag: "another tab activates", click: "Transcript", activeTab: "transcript",
                  menu: "" },
                { tag: "a further summary activates", click: "Minutes", activeTab: "summary:s9",
                  menu: "" },
                { tag: "the active summary opens its menu", click: "Summary",
                  activeTab: "summary", menu: "Menu open" }
            ];
        }

        function test_clicks(data) {
            Fixture.setNotes([note({ summaries: [{ id: "s9", templateName: "Minutes", content: "# M" }] })]);
            const bar = createTemporaryObject(barComponent, root);
            // The row places its tabs when it is laid out.
            tryVerify(() => tabsOf(bar)[2].x > tabsOf(bar)[1].x && tabsOf(bar)[1].x > tabsOf(bar)[0].x);
            const tab = tabsOf(bar).find(t => t.Accessible.name === data.click);
            verify(tab, data.click);
            mouseClick(tab);
            tryCompare(Fixture.store, "activeNoteTab", data.activeTab);
            const shown = tabsOf(bar).find(t => t.Accessible.name === data.click);
            verify(shown.Accessible.selected);
            if (data.menu !== "")
                tryCompare(shown.Accessible, "description", data.menu);
            else
                verify(shown.Accessible.description !== "Menu open");
        }

        function test_add_button() {
            Fixture.setNotes([note({})]);
            const bar = createTemporaryObject(barComponent, root);
            const add = findChild(bar, "addSummaryButton");
            verify(add);
            compare(add.Accessible.name, "Generate another summary from a template");
            verify(add.activeFocusOnTab);
        }
    }
}
