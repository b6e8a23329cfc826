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

        // A long template name truncates at 170, and sooner in a row that cannot give its tab
        // that much: no tab is wider than its row.
        function test_titles_fit_their_row_data() {
            return [
                { tag: "wide row", width: 900, title: 170 },
                { tag: "row narrower than the cap", width: 32 + 120, title: 120 - 12 - 17 }
            ];
        }

        function test_titles_fit_their_row(data) {
            const name = "Quarterly planning with the whole sales team and the board";
            Fixture.setNotes([note({ summaries: [{ id: "s9", templateName: name, content: "# M" }] })]);
            const bar = createTemporaryObject(barComponent, root);
            bar.width = data.width;
            tryVerify(() => tabsOf(bar).length === 3 && tabsOf(bar)[2].width > 0);
            const tab = tabsOf(bar)[2];
            compare(tab.Accessible.name, name);
            const label = findText(tab, name);
            verify(label, "the title is shown");
            compare(label.elide, Text.ElideRight);
            tryCompare(label, "width", data.title);
            verify(label.implicitWidth > data.title, "the title is cut short");
            // The row places the tab at its new size when it is next laid out.
            tryVerify(() => tab.width <= data.width - 32, 3000, "the tab fits its row");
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
