import QtQuick
import QtTest
import PlanTest
import Vesko.Act
import Vesko.Design

// The card in each state and kind: what each must show and hide, and a few facts of its layout
// (everything inside the card, the steps over the output over the card's end). Each render is also
// saved under the build tree to be looked at.
Rectangle {
    id: stage
    width: 600
    height: 1100
    color: Theme.paper

    Component {
        id: cardComponent
        ActPlanCard { x: 30; y: 30; width: 540 }
    }

    TestCase {
        name: "ActPlanCardRenders"
        when: windowShown

        function test_render_data() {
            const tasks = { kind: "tasks", provider: "linear", connectionId: "t-l",
                            items: [{ title: "Send the numbers", assigneeName: "Ann", dueDate: "2026-03-10", priority: "high" },
                                    { title: "Draft the launch e-mail", description: "Two paragraphs, with the dates." }] };
            return [
                { tag: "email-pending", output: { kind: "email", to: ["ada@example.com"], subject: "Follow-up",
                                                  body: "Hi Ada,\n\nThanks for the time today.\n\nBest" },
                  end: "cancelButton",
                  shows: { approveButton: "Open in Mail", editButton: "Edit", cancelButton: "Cancel",
                           toRow: true, subjectText: "Follow-up" },
                  hides: ["subjectField", "calendarHint", "outcomeRow", "cancelledText"] },
                { tag: "tasks-editing", output: tasks, editing: true, tools: true, end: "cancelButton",
                  shows: { approveButton: "Create 2 issues", editButton: "Done editing",
                           taskTitleField: "Send the numbers", removeTask: true,
                           toolHint: "Creates 2 issues in Linear (Acme) as you." },
                  hides: ["taskTitle", "outcomeRow"] },
                { tag: "tasks-read-only", output: tasks, tools: true, end: "cancelButton",
                  shows: { approveButton: "Create 2 issues", editButton: "Edit", taskTitle: "Send the numbers",
                           taskOwner: "Ann (not in Linear)" },
                  hides: ["taskTitleField", "removeTask"] },
                { tag: "invite-no-calendar", output: { kind: "calendar_event", title: "Follow-up", start: "2026-03-05T10:00",
                                                       durationMinutes: 30, timeZone: "Europe/Berlin",
                                                       attendees: ["ada@example.com"], videoCall: true },
                  loaded: true, end: "cancelButton",
                  shows: { calendarHint: "Connect your calendar to book this. Vesko only adds meetings you approve.",
                           promptButton: "Connect Google Calendar", eventTitleText: "Follow-up", whenText: true,
                           guestsRow: true },
                  hides: ["approveButton", "eventTitleField", "whenPickers"] },
                { tag: "invite-editing", output: { kind: "calendar_event", title: "Follow-up", start: "2026-03-05T10:00",
                                                   durationMinutes: 30, timeZone: "Europe/Berlin",
                                                   attendees: [], videoCall: false, location: "Room 4" },
                  editing: true, end: "cancelButton",
                  shows: { eventTitleField: "Follow-up", whenPickers: true, locationField: "Room 4",
                           editButton: "Done editing" },
                  hides: ["approveButton", "eventTitleText", "whenText", "whereText"] },
                { tag: "slack-reconnect", output: { kind: "slack_message", channelName: "#general", text: "The beta ships on Monday." },
                  reconnect: true, end: "cancelButton",
                  shows: { toolHint: "Reconnect Slack to post this.", promptButton: "Reconnect Slack",
                           slackDraft: true, bodyText: "The beta ships on Monday." },
                  hides: ["approveButton", "bodyEditor"] },
                { tag: "note-done", output: { kind: "note", title: "Decisions", body: "- Ship the beta" },
                  done: { label: "Saved to your notes", noteId: "n1" }, end: "outcomeRow",
                  shows: { doneLabel: "Saved to your notes", outcomeLink: true, noteTitleText: "Decisions" },
                  hides: ["pendingPart", "approveButton", "cancelButton", "cancelledText"] },
                { tag: "note-cancelled", output: { kind: "note", title: "Decisions", body: "- Ship the beta" },
                  cancelled: true, end: "cancelledText",
                  shows: { cancelledText: "Cancelled. Nothing was sent or saved.", noteTitleText: "Decisions" },
                  hides: ["pendingPart", "outcomeRow", "approveButton", "cancelButton"] },
            ];
        }

        function test_render(data) {
            PlanFixture.reset();
            if (data.tools || data.reconnect || data.loaded) {
                PlanFixture.loadIntegrations({
                    accounts: [],
                    tools: data.tools ? [{ id: "t-l", provider: "linear", workspace: { name: "Acme" } }]
                         : data.reconnect ? [{ id: "t-s", provider: "slack", status: "reauth_required" }] : [],
                    providers: { google: { configured: true }, microsoft: { configured: true } },
                    toolProviders: { linear: { configured: true }, slack: { configured: true } } });
                tryVerify(() => PlanFixture.integrationsLoaded);
                if (data.tools)
                    PlanFixture.serveDirectory("t-l", { targets: [{ id: "T1", name: "Engineering" }],
                                                        people: [{ id: "U1", name: "Ann" }] });
            }
            const model = PlanFixture.card({
                title: "Follow up on the launch",
                sources: [{ noteId: "n1", title: "Weekly sync", createdAt: "2026-03-02T09:00:00Z" }],
                steps: [{ label: "Read your request", status: "done" },
                        { label: "Waiting for your approval", status: "needs_approval" }],
                output: data.output });
            if (data.editing)
                model.editing = true;
            if (data.done)
                PlanFixture.finish(model, data.done);
            if (data.cancelled)
                PlanFixture.setState(model, "cancelled");
            const view = createTemporaryObject(cardComponent, stage, { card: model });
            verify(view);
            if (data.tools && data.editing)
                tryVerify(() => model.tasks.ownerPickable);
            wait(300);

            const surface = findChild(view, "cardSurface");
            compare(view.height, surface.height, "the card is as tall as what it holds");
            verify(view.y + view.height <= stage.height, "the card fits the stage");
            const box = item => item.mapToItem(surface, 0, 0, item.width, item.height);
            for (const name in data.shows) {
                const item = findChild(view, name);
                verify(item && item.visible, name + " is shown");
                if (typeof data.shows[name] === "string")
                    compare(item.text, data.shows[name], name);
                const rect = box(item);
                verify(rect.x >= -0.5 && rect.x + rect.width <= surface.width + 0.5,
                       name + " lies inside the card: " + rect.x + " + " + rect.width);
            }
            for (const name of data.hides) {
                const item = findChild(view, name);
                verify(!item || !item.visible, name + " is hidden");
            }
            const steps = box(findChild(view, "steps"));
            const output = box(findChild(view, "outputPanel"));
            const end = box(findChild(view, data.end));
            verify(steps.y + steps.height <= output.y + 0.5, "the steps stand over the output");
            verify(output.y + output.height <= end.y + 0.5, "the output stands over " + data.end);
            verify(end.y + end.height <= surface.height + 0.5, data.end + " ends inside the card");
            if (data.end === "cancelButton")
                fuzzyCompare(end.x + end.width, findChild(view, "outputPanel").width
                             + findChild(view, "outputPanel").mapToItem(surface, 0, 0).x, 0.5,
                             "Cancel at the far end, under the output's right edge");

            const image = grabImage(stage);
            image.save(PlanFixture.shotPath(data.tag));
        }
    }
}
