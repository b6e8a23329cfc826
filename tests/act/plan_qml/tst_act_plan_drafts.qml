import QtQuick
import QtTest
import PlanTest
import Vesko.Act
import Vesko.Design

// The editors of the tool and invitation drafts, against directories the loopback service serves.
Item {
    id: stage
    width: 700
    height: 1000

    Component {
        id: cardComponent
        ActPlanCard { width: 540 }
    }

    TestCase {
        name: "ActPlanDrafts"
        when: windowShown

        function makeCard(output) {
            const model = PlanFixture.card({ title: "Plan", sources: [], steps: [], output: output });
            const view = createTemporaryObject(cardComponent, stage, { card: model });
            verify(view);
            return { model: model, view: view };
        }

        function child(parent, name) {
            const item = findChild(parent, name);
            verify(item, name);
            return item;
        }

        function all(parent, name, found) {
            found = found || [];
            for (let i = 0; i < parent.children.length; ++i) {
                const kid = parent.children[i];
                if (kid.objectName === name && kid.visible)
                    found.push(kid);
                all(kid, name, found);
            }
            return found;
        }

        function menuRows(picker) {
            tryVerify(() => picker.menu && picker.menu.visible);
            const menu = picker.menu;
            const list = child(menu, "planMenuList");
            tryVerify(() => list.count > 0);
            const rows = [];
            for (let i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain);
                const row = list.itemAtIndex(i);
                rows.push(row);
            }
            return rows;
        }

        function loadTools(tools, toolProviders) {
            PlanFixture.loadIntegrations({ accounts: [], tools: tools, providers: {}, toolProviders: toolProviders });
            tryVerify(() => PlanFixture.integrationsLoaded);
        }

        // Clicks an item once the window has laid it out and drawn it.
        function click(item) {
            for (let up = item; up; up = up.parent)
                waitForItemPolished(up);
            mouseClick(item);
        }

        function init() {
            PlanFixture.reset();
        }

        function test_tasksOwnerFromTheDirectoryDueDateAndPriority() {
            loadTools([{ id: "t-l", provider: "linear" }], { linear: { configured: true } });
            PlanFixture.serveDirectory("t-l", { targets: [{ id: "T1", name: "Core" }],
                                                people: [{ id: "U1", name: "Ann" }, { id: "U2", name: "Bo <b>" }] });
            const made = makeCard({ kind: "tasks", provider: "linear",
                                    items: [{ title: "Ship" }, { title: "Test", assigneeName: "Dana" }] });
            compare(all(made.view, "taskOwner").map(t => t.text), ["Unassigned", "Dana (not in Linear)"]);
            compare(child(made.view, "approveButton").text, "Create 2 issues");

            click(child(made.view, "editButton"));
            tryVerify(() => made.model.tasks.ownerPickable);
            // Editing again within five minutes is served from the connections model's cache.
            const requests = PlanFixture.directoryRequests;
            verify(requests >= 1);
            made.model.editing = false;
            made.model.editing = true;
            verify(made.model.tasks.ownerPickable, "the last directory stays shown");
            wait(50);
            compare(PlanFixture.directoryRequests, requests);
            const pickers = all(made.view, "ownerPicker");
            compare(pickers.length, 2);
            click(pickers[0]);
            const rows = menuRows(pickers[0]);
            compare(rows.map(r => r.label), ["Unassigned", "Ann", "Bo <b>"]);
            verify(rows[0].selected);
            click(rows[2]);
            const output = PlanFixture.outputOf(made.model);
            compare(output.items[0].assignee.id, "U2");
            compare(output.items[0].assigneeName, "Bo <b>");

            click(all(made.view, "addDueDate")[0]);
            compare(PlanFixture.outputOf(made.model).items[0].dueDate, "2026-03-02");
            click(all(made.view, "removeDueDate")[0]);
            verify(!PlanFixture.outputOf(made.model).items[0].dueDate, "the due date is gone");

            const priority = all(made.view, "priorityPicker")[1];
            click(priority);
            const choices = menuRows(priority);
            compare(choices.map(r => r.label), ["No priority", "Urgent", "High", "Medium", "Low"]);
            click(choices[2]);
            compare(PlanFixture.outputOf(made.model).items[1].priority, "high");

            const title = all(made.view, "taskTitleField")[1];
            compare(title.Accessible.name, "Task 2 title");
            title.forceActiveFocus();
            title.cursorPosition = title.length;
            keyClick("s");
            compare(PlanFixture.outputOf(made.model).items[1].title, "Tests");

            click(all(made.view, "removeTask")[0]);
            compare(PlanFixture.outputOf(made.model).items.length, 1);
            compare(PlanFixture.outputOf(made.model).items[0].title, "Tests");
            compare(all(made.view, "removeTask").length, 0, "the last task cannot go");
            compare(all(made.view, "taskTitleField")[0].Accessible.name, "Task 1 title");
        }

        function test_slackPickerListsChannelsAndPeople() {
            loadTools([{ id: "t-s", provider: "slack" }], { slack: { configured: true } });
            PlanFixture.serveDirectory("t-s", { targets: [{ id: "C1", name: "eng" }],
                                                people: [{ id: "U1", name: "Ann" }] });
            const made = makeCard({ kind: "slack_message", channelName: "#random", text: "Hi" });
            const label = child(made.view, "slackDestination");
            compare(label.text, "random (not found)");
            click(child(made.view, "editButton"));
            const picker = child(made.view, "slackPicker");
            tryVerify(() => picker.visible);
            click(picker);
            const rows = menuRows(picker);
            compare(rows.map(r => r.isHeader ? "[" + r.label + "]" : r.label),
                    ["#random (not found)", "[Channels]", "#eng", "[People]", "Ann"]);
            verify(rows[0].selected);
            click(rows[2]);
            const output = PlanFixture.outputOf(made.model);
            compare(output.channel.id, "C1");
            compare(output.channelName, "#eng");
            compare(picker.current, "#eng");
        }

        function test_inviteWhenPickersWriteTheStart() {
            const made = makeCard({ kind: "calendar_event", title: "Sync", start: "2026-03-04T15:00",
                                    durationMinutes: 30, timeZone: "Europe/Berlin",
                                    attendees: [], videoCall: true });
            compare(child(made.view, "whenText").text.indexOf("Wed, Mar 4"), 0);
            compare(all(made.view, "missingAddress").length, 1, "no guest yet");
            click(child(made.view, "editButton"));
            const date = child(made.view, "startDateField");
            tryVerify(() => date.visible);
            compare(date.Accessible.description, "Wed, Mar 4, 2026");
            click(date);
            tryVerify(() => date.popover && date.popover.visible);
            const grid = child(date.popover, "dateGrid");
            tryVerify(() => grid.visible);
            const days = findChild(grid, "calendarDays");
            let day18 = null;
            for (let i = 0; i < days.children.length; ++i)
                if (days.children[i].key === "2026-03-18")
                    day18 = days.children[i];
            verify(day18);
            click(day18);
            compare(PlanFixture.outputOf(made.model).start, "2026-03-18T15:00");

            const time = child(made.view, "startTimeField");
            time.forceActiveFocus();
            time.selectAll();
            for (const ch of "9:05")
                keyClick(ch);
            keyClick(Qt.Key_Return);
            compare(PlanFixture.outputOf(made.model).start, "2026-03-18T09:05");
            time.cursorPosition = 4;
            keyClick(Qt.Key_Up);
            compare(PlanFixture.outputOf(made.model).start, "2026-03-18T09:06");

            const video = child(made.view, "videoCallBox");
            verify(video.Accessible.checked);
            click(video);
            const place = child(made.view, "locationField");
            tryVerify(() => place.visible);
            place.forceActiveFocus();
            keyClick("R");
            compare(PlanFixture.outputOf(made.model).location, "R");
            compare(PlanFixture.outputOf(made.model).videoCall, false);
        }
    }
}
