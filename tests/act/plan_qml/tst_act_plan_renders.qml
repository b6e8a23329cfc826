import QtQuick
import QtTest
import PlanTest
import Vesko.Act
import Vesko.Design

// Renders of the card in each state and kind, saved under the build tree to be looked at.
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
                                                  body: "Hi Ada,\n\nThanks for the time today.\n\nBest" } },
                { tag: "tasks-editing", output: tasks, editing: true, tools: true },
                { tag: "tasks-read-only", output: tasks, tools: true },
                { tag: "invite-no-calendar", output: { kind: "calendar_event", title: "Follow-up", start: "2026-03-05T10:00",
                                                       durationMinutes: 30, timeZone: "Europe/Berlin",
                                                       attendees: ["ada@example.com"], videoCall: true },
                  loaded: true },
                { tag: "invite-editing", output: { kind: "calendar_event", title: "Follow-up", start: "2026-03-05T10:00",
                                                   durationMinutes: 30, timeZone: "Europe/Berlin",
                                                   attendees: [], videoCall: false, location: "Room 4" },
                  editing: true },
                { tag: "slack-reconnect", output: { kind: "slack_message", channelName: "#general", text: "The beta ships on Monday." },
                  reconnect: true },
                { tag: "note-done", output: { kind: "note", title: "Decisions", body: "- Ship the beta" },
                  done: { label: "Saved to your notes", noteId: "n1" } },
                { tag: "note-cancelled", output: { kind: "note", title: "Decisions", body: "- Ship the beta" },
                  cancelled: true },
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
                tryVerify(() => model.ownerPickable);
            wait(300);
            const image = grabImage(stage);
            image.save(PlanFixture.shotPath(data.tag));
        }
    }
}
