import QtQuick
import QtTest
import HubTestFixture
import Vesko.ActionItems
import Vesko.Design

Item {
    id: root
    width: 1000
    height: 760

    Component {
        id: hubComponent
        ActionItemsHubView {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    TestCase {
        name: "ActionItemsHubView"
        when: windowShown

        function init() {
            Fixture.reset(true);
        }

        // The titles of the day headers on screen (the view keeps hidden ones of its own).
        function shownDayTitles(list) {
            const titles = [];
            const visit = node => {
                if (node.objectName === "dayHeader" && node.visible && node.parent.visible)
                    titles.push(node.title);
                for (let i = 0; i < node.children.length; ++i)
                    visit(node.children[i]);
            };
            visit(list);
            return titles;
        }

        function shoot(name) {
            if (Fixture.screenshotDir !== "")
                grabImage(root).save(Fixture.screenshotDir + "/" + name + ".png");
        }

        function test_header_list_and_empty_states() {
            const hub = createTemporaryObject(hubComponent, root);
            const list = findChild(hub, "actionItemsList");
            tryVerify(() => findChild(hub, "hubSubtitle") !== null);
            compare(findChild(hub, "hubSubtitle").text, "3 open · 2 meetings");
            verify(findChild(hub, "hubToolbar") !== null);
            tryVerify(() => findChild(list, "meetingTitle") !== null);
            compare(findChild(list, "meetingTitle").text, "Weekly <b>sync</b>");
            compare(findChild(list, "meetingTitle").textFormat, Text.PlainText);
            compare(shownDayTitles(list), ["Today", shownDayTitles(list)[1]]);
            compare(shownDayTitles(list)[0], "Today");
            // The counts, the days' progress and the meetings' times stand in digits of one width.
            for (const name of ["hubSubtitle", "dayProgress", "meetingTime"])
                verify(findChild(hub, name) instanceof TabularDigitsText, name);
            shoot("hub-list");

            // A search that leaves only an older day names that day in the pinned header.
            for (const typed of ["f", "fi", "fix", "fix ", "fix t", "fix th", "fix the"]) {
                hub.model.searchQuery = typed;
                wait(20);
            }
            tryVerify(() => shownDayTitles(list).length === 1, 3000);
            const shown = shownDayTitles(list)[0];
            verify(shown !== "" && shown !== "Today", "the pinned day reads \"" + shown + "\"");
            hub.model.searchQuery = "";

            hub.model.searchQuery = "  zzz ";
            tryVerify(() => findChild(list, "emptyTitle") !== null);
            compare(findChild(list, "emptyTitle").text, "No matches for “zzz”");
            compare(findChild(list, "emptyMessage").text, "Try a different word.");
            const clear = findChild(list, "clearFilters");
            // The empty state stands right under the toolbar.
            tryVerify(() => clear.mapToItem(root, 0, 0).y < 500, 3000,
                      "the empty state at " + clear.mapToItem(root, 0, 0).y);
            shoot("hub-no-matches");
            mouseClick(clear);
            compare(hub.model.searchQuery, "");
            tryVerify(() => findChild(list, "emptyTitle") === null);

            Fixture.reset(false);
            const empty = createTemporaryObject(hubComponent, root);
            compare(findChild(empty, "hubSubtitle").text, "Follow-ups from your meetings, in one place.");
            compare(findChild(empty, "hubToolbar"), null);
            tryVerify(() => findChild(empty, "emptyTitle") !== null);
            compare(findChild(empty, "emptyTitle").text, "No action items yet");
            compare(findChild(empty, "clearFilters").visible, false);
        }

        // The item row on screen for a key, or null.
        function rowOf(list, key) {
            let found = null;
            const visit = node => {
                if (node.objectName === "actionItemRow" && node.itemKey === key && node.visible)
                    found = node;
                for (let i = 0; i < node.children.length && !found; ++i)
                    visit(node.children[i]);
            };
            visit(list.contentItem);
            return found;
        }

        function transitionRunning(list) {
            return list.add.running || list.remove.running || list.move.running
                || list.displaced.running;
        }

        // A change written to the store moves the rows it reorders into place, the same rows
        // and not new ones; the search and the filter narrow the list at once.
        function test_a_settled_change_moves_its_rows_and_a_search_does_not_animate() {
            const hub = createTemporaryObject(hubComponent, root);
            const list = findChild(hub, "actionItemsList");
            tryVerify(() => rowOf(list, Fixture.keyOf("n1", "b")) !== null);
            const booked = rowOf(list, Fixture.keyOf("n1", "b"));
            const sent = rowOf(list, Fixture.keyOf("n1", "a"));
            const sentY = sent.mapToItem(list, 0, 0).y;
            verify(!transitionRunning(list), "nothing moves on the first fill");

            // "Send the deck" done: it goes below "Book the room", the open one.
            hub.model.toggleItem(Fixture.keyOf("n1", "a"), Fixture.store);
            tryCompare(hub.model, "toastMessage", "Marked done", 2000);
            if (!Theme.reduceMotion)
                tryVerify(() => transitionRunning(list), 2000, "the reordered rows move");
            tryVerify(() => !transitionRunning(list), 3000);
            verify(rowOf(list, Fixture.keyOf("n1", "b")) === booked, "the open row keeps its view");
            verify(rowOf(list, Fixture.keyOf("n1", "a")) === sent, "the done row keeps its view");
            tryVerify(() => booked.mapToItem(list, 0, 0).y < sent.mapToItem(list, 0, 0).y);
            compare(booked.mapToItem(list, 0, 0).y, sentY);

            // A search that keeps only the older meeting's item: its row stands at once where
            // the first meeting stood.
            hub.model.searchQuery = "build";
            for (let frame = 0; frame < 5; ++frame) {
                wait(16);
                verify(!transitionRunning(list), "the search moves nothing");
            }
            tryVerify(() => rowOf(list, Fixture.keyOf("n2", "d")) !== null);
            verify(rowOf(list, Fixture.keyOf("n1", "b")) === null);
        }

        function test_shortcuts_undo_redo_and_the_toast() {
            const hub = createTemporaryObject(hubComponent, root);
            hub.forceActiveFocus();
            const key = Fixture.keyOf("n2", "d");
            hub.model.toggleItem(key, Fixture.store);
            tryCompare(hub.model, "toastMessage", "Marked done", 2000);
            tryVerify(() => findChild(hub, "undoToast") !== null);
            compare(findChild(hub, "toastShortcut").text, "Ctrl+Z");
            shoot("undo-toast");

            keyClick(Qt.Key_Z, Qt.ControlModifier);
            compare(hub.model.toastMessage, "Undone — marked done");
            compare(Fixture.storedItem("n2", "d").done, false);
            keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier);
            compare(hub.model.toastMessage, "Marked done");
            compare(Fixture.storedItem("n2", "d").done, true);

            // The toast's own button undoes too.
            mouseClick(findChild(hub, "toastButton"));
            compare(hub.model.toastMessage, "Undone — marked done");

            // Under an overlay the hub's keys rest.
            hub.overlayOpen = true;
            keyClick(Qt.Key_Z, Qt.ControlModifier);
            compare(hub.model.toastMessage, "Undone — marked done");
            compare(Fixture.storedItem("n2", "d").done, false);
            hub.overlayOpen = false;

            // "/" focuses the search and types nothing; then "/" and Ctrl+Z belong to the field.
            keyClick(Qt.Key_Slash);
            const field = findChild(hub, "searchField");
            verify(field.activeFocus);
            compare(field.text, "");
            keyClick(Qt.Key_Slash);
            compare(hub.model.searchQuery, "/");
            keyClick(Qt.Key_Z, Qt.ControlModifier);
            compare(hub.model.toastMessage, "Undone — marked done");
        }

        function test_playing_shows_the_dock_and_a_failure_toasts() {
            const hub = createTemporaryObject(hubComponent, root);
            Fixture.script(hub.player);
            hub.player.playItem(hub.model, Fixture.keyOf("n1", "a"), Fixture.store);
            tryVerify(() => findChild(hub, "audioDock") !== null);
            tryVerify(() => Fixture.loadedRecordings() === 1);
            Fixture.readyRecording(600);
            tryCompare(findChild(hub, "audioDock"), "opacity", 1);
            shoot("hub-dock");

            // A recording that fails to load closes the dock and says so, over any other toast.
            hub.model.showMessage("Something else");
            hub.player.playItem(hub.model, Fixture.keyOf("n2", "d"), Fixture.store);
            tryVerify(() => Fixture.loadedRecordings() === 2);
            Fixture.failRecording();
            tryCompare(hub.player, "hasTrack", false);
            compare(hub.model.toastMessage, "Couldn’t load this recording");
            compare(hub.model.toastAction, "");
        }
    }
}
