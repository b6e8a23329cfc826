import QtQuick
import QtTest
import Vesko.Notes

// One tab of a note's tab row: a page tab named by its title (shown as plain text), selected when
// active, its menu state in the description, a capped title width, and one click per click, Space
// or Return.
Item {
    id: root
    width: 600
    height: 100

    Component {
        id: tabComponent
        DocTabButton {
            x: 20
            y: 20
            showsSpinner: false
            tooltip: ""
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

    TestCase {
        name: "DocTabButton"
        when: windowShown

        function test_shows_data() {
            return [
                { tag: "inactive transcript", title: "Transcript", active: false, menu: false,
                  open: false, description: "" },
                { tag: "active summary", title: "Summary", active: true, menu: true, open: false,
                  description: "Has a menu" },
                { tag: "menu open", title: "Summary", active: true, menu: true, open: true,
                  description: "Menu open" },
                { tag: "markup in a template name", title: "<b>Sales</b> <img src='x.png'>",
                  active: false, menu: true, open: false, description: "Has a menu" }
            ];
        }

        function test_shows(data) {
            const tab = createTemporaryObject(tabComponent, root, {
                title: data.title, isActive: data.active, hasMenu: data.menu,
                menuOpen: data.open, maxTitleWidth: 0 });
            compare(tab.Accessible.role, Accessible.PageTab);
            compare(tab.Accessible.name, data.title);
            compare(tab.Accessible.selected, data.active);
            compare(tab.Accessible.description, data.description);
            verify(tab.activeFocusOnTab);
            const label = findText(tab, data.title);
            verify(label, "the title is shown");
            compare(label.textFormat, Text.PlainText);
        }

        // The title's width: its own, capped when asked, and no more than what the row proposes
        // leaves it beside the padding (12) and the chevron (12 and 5 of spacing).
        function test_title_cap_data() {
            return [
                { tag: "no cap", cap: 0, proposed: Infinity, menu: false, width: -1 },
                { tag: "capped", cap: 60, proposed: Infinity, menu: false, width: 60 },
                { tag: "capped in a wide row", cap: 170, proposed: 300, menu: false, width: 170 },
                { tag: "row narrower than the cap", cap: 170, proposed: 100, menu: false, width: 88 },
                { tag: "narrow row, with a chevron", cap: 170, proposed: 100, menu: true, width: 71 },
                { tag: "narrow row, no cap", cap: 0, proposed: 100, menu: false, width: 88 },
                { tag: "row too narrow for anything", cap: 170, proposed: 10, menu: true, width: 0 }
            ];
        }

        function test_title_cap(data) {
            const longTitle = "Quarterly planning with the whole sales team";
            const tab = createTemporaryObject(tabComponent, root, {
                title: longTitle, isActive: false, hasMenu: data.menu, menuOpen: false,
                maxTitleWidth: data.cap, proposedWidth: data.proposed });
            const label = findText(tab, longTitle);
            if (data.width >= 0) {
                compare(label.width, data.width);
                compare(label.elide, Text.ElideRight);
                verify(tab.implicitWidth < label.implicitWidth);
            } else {
                compare(label.width, label.implicitWidth);
            }
        }

        // A short title keeps its own width in a row that has room for it.
        function test_short_title_in_a_row() {
            const tab = createTemporaryObject(tabComponent, root, {
                title: "Minutes", isActive: false, hasMenu: true, menuOpen: false,
                maxTitleWidth: 170, proposedWidth: 300 });
            const label = findText(tab, "Minutes");
            compare(label.width, label.implicitWidth);
        }

        function test_click_data() {
            return [
                { tag: "click", how: "click" },
                { tag: "Space", how: "space" },
                { tag: "Return", how: "return" },
                { tag: "screen reader", how: "press" }
            ];
        }

        function test_click(data) {
            const tab = createTemporaryObject(tabComponent, root, {
                title: "Summary", isActive: false, hasMenu: true, menuOpen: false,
                maxTitleWidth: 0 });
            const spy = createTemporaryObject(spyComponent, root, { target: tab, signalName: "clicked" });
            if (data.how === "click") {
                mouseClick(tab);
            } else if (data.how === "press") {
                tab.Accessible.pressAction();
            } else {
                tab.forceActiveFocus();
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return);
            }
            compare(spy.count, 1);
        }
    }
}
