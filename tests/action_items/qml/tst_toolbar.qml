import QtQuick
import QtTest
import HubTestFixture
import Vesko.ActionItems
import Vesko.Design

Item {
    id: root
    width: 700
    height: 500

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    ActionItemsHubModel { id: hub }

    Component {
        id: toolbarComponent
        ActionItemsToolbar {
            x: 20
            y: 20
            width: 640
            model: hub
        }
    }

    TestCase {
        name: "ActionItemsToolbar"
        when: windowShown

        function init() {
            Fixture.reset(true);
            hub.refreshFrom(Fixture.store);
            hub.clearFilters();
            hub.isAssigneeMenuOpen = false;
        }

        function test_search_hint_clear_and_escape() {
            const bar = createTemporaryObject(toolbarComponent, root);
            const field = findChild(bar, "searchField");
            compare(findChild(bar, "slashHint").visible, true);
            compare(findChild(bar, "clearSearch").visible, false);
            bar.focusSearch();
            verify(field.activeFocus);
            keyClick(Qt.Key_Space);
            compare(hub.searchQuery, " ");
            compare(findChild(bar, "slashHint").visible, false);
            compare(findChild(bar, "clearSearch").visible, true);
            keyClick(Qt.Key_D);
            mouseClick(findChild(bar, "clearSearch"));
            compare(hub.searchQuery, "");
            verify(field.activeFocus);

            keyClick(Qt.Key_X);
            compare(hub.searchQuery, "x");
            keyClick(Qt.Key_Escape);
            compare(hub.searchQuery, "");
            verify(!field.activeFocus);
        }

        function test_filter_button_and_menu() {
            const bar = createTemporaryObject(toolbarComponent, root);
            const button = findChild(bar, "assigneeFilter");
            compare(findChild(button, "filterTitle").text, "Everyone");
            compare(findChild(button, "filterAvatar").visible, false);
            compare(findChild(button, "filterTitle").color, Theme.neutral700);

            hub.openAssigneeMenu = Fixture.keyOf("n1", "a");
            mouseClick(button);
            compare(hub.openAssigneeMenu, "", "the filter closes an item's menu");
            verify(hub.isAssigneeMenuOpen);
            const modifier = findChild(button, "filterMenuModifier");
            tryVerify(() => modifier.menuItem !== null);
            tryCompare(findChild(modifier, "menuLoader"), "opacity", 1);
            const menu = modifier.menuItem;
            const titles = [];
            for (const row of findAll(menu, "menuRowTitle"))
                titles.push(row.text);
            compare(titles, ["Everyone", "You", "Dana", "Priya", "Unassigned"]);
            if (Fixture.screenshotDir !== "")
                grabImage(root).save(Fixture.screenshotDir + "/filter-menu.png");

            hub.selectFilter("me");
            verify(!hub.isAssigneeMenuOpen);
            compare(findChild(button, "filterTitle").text, "You");
            verify(findChild(button, "filterAvatar").visible);
            tryCompare(findChild(button, "filterTitle"), "color", Theme.neutral900);

            // Escape closes the menu and leaves the search as it was.
            bar.focusSearch();
            keyClick(Qt.Key_Q);
            mouseClick(button);
            tryVerify(() => modifier.menuItem !== null);
            keyClick(Qt.Key_Escape);
            verify(!hub.isAssigneeMenuOpen);
            compare(hub.searchQuery, "q");
        }

        function findAll(item, name) {
            const found = [];
            const visit = node => {
                if (node.objectName === name)
                    found.push(node);
                for (let i = 0; i < node.children.length; ++i)
                    visit(node.children[i]);
            };
            visit(item);
            return found;
        }
    }
}
