import QtQuick
import QtTest
import PlanTest
import Vesko.Act
import Vesko.Design

// The card by plan state and by connection status.
Item {
    id: stage
    width: 700
    height: 900

    Component {
        id: cardComponent
        ActPlanCard { width: 540 }
    }

    TestCase {
        name: "ActPlanCardStates"
        when: windowShown

        function makeCard(output) {
            const model = PlanFixture.card({ title: "Plan", sources: [],
                                             steps: [{ label: "Wait", status: "needs_approval" }],
                                             output: output });
            const view = createTemporaryObject(cardComponent, stage, { card: model });
            verify(view);
            return { model: model, view: view };
        }

        function child(parent, name) {
            const item = findChild(parent, name);
            verify(item, name);
            return item;
        }

        function buttonsIn(item) {
            const found = [];
            for (let i = 0; i < item.children.length; ++i) {
                const kid = item.children[i];
                if (kid.objectName === "promptButton" && kid.visible)
                    found.push(kid);
            }
            return found;
        }

        function lastEvent() {
            const events = PlanFixture.events;
            return events.length ? events[events.length - 1] : null;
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

        readonly property var invite: ({ kind: "calendar_event", title: "Sync", start: "2026-03-04T15:00",
                                         durationMinutes: 30, timeZone: "Europe/Berlin",
                                         attendees: ["bo@example.com"], videoCall: true })

        function test_calendarWithoutAccountOffersItsProviders() {
            const made = makeCard(invite);
            const section = child(made.view, "statusSection");
            let buttons = buttonsIn(section);
            compare(buttons.length, 1);
            compare(buttons[0].text, "Checking your calendar\u2026");
            verify(!buttons[0].enabled);
            verify(!child(made.view, "calendarHint").visible);
            verify(!child(made.view, "approveButton").visible);

            PlanFixture.loadIntegrations({ accounts: [], tools: [],
                                           providers: { google: { configured: true }, microsoft: { configured: true } },
                                           toolProviders: {} });
            tryVerify(() => PlanFixture.integrationsLoaded);
            buttons = buttonsIn(section);
            compare(buttons.map(b => b.text), ["Connect Google Calendar", "Outlook Calendar"]);
            compare(buttons.map(b => b.Accessible.name), ["Connect Google Calendar", "Connect Outlook Calendar"]);
            compare(child(made.view, "calendarHint").text,
                    "Connect your calendar to book this. Vesko only adds meetings you approve.");
            click(buttons[1]);
            compare(lastEvent().kind, "connect");
            compare(lastEvent().value, "microsoft");
            verify(!child(made.view, "approveButton").visible);
        }

        function test_failedConnectionsListSaysSoForTools() {
            const made = makeCard({ kind: "slack_message", channelName: "", text: "Hi" });
            PlanFixture.loadIntegrations({}, true);
            tryVerify(() => PlanFixture.integrationsLoaded);
            compare(child(made.view, "toolHint").text,
                    "Couldn\u2019t load your apps. Check your connection and try again.");
        }

        function test_cancelledCardFadesWithoutActions() {
            const made = makeCard({ kind: "note", title: "T", body: "B" });
            PlanFixture.setState(made.model, "cancelled");
            tryCompare(made.view, "opacity", 0.62);
            verify(child(made.view, "cancelledText").visible);
            verify(!child(made.view, "pendingPart").visible);
            verify(!child(made.view, "stepBadge").visible);
            compare(child(made.view, "stepMarker").Accessible.name, "Waiting");
        }

        function test_doneCardShowsItsOutcomeAndLinks() {
            const made = makeCard({ kind: "note", title: "T", body: "B" });
            PlanFixture.finish(made.model, { label: "Saved to your notes", noteId: "n9",
                                url: "https://example.com/n9", joinUrl: "nope" });
            const row = child(made.view, "outcomeRow");
            verify(row.visible);
            compare(child(row, "doneLabel").text, "Saved to your notes");
            compare(child(made.view, "stepMarker").Accessible.name, "Done");
            const links = [];
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].objectName === "outcomeLink")
                    links.push(row.children[i]);
            compare(links.map(l => l.text), ["Open note", "Open"]);
            click(links[0]);
            compare(lastEvent().kind, "openNote");
            compare(lastEvent().value, "n9");
            click(links[1]);
            compare(lastEvent().kind, "openUrl");
            compare(lastEvent().value, "https://example.com/n9");
        }

        // A long outcome wraps inside the card's row, and so does a link that comes after it.
        function test_aLongOutcomeWrapsInsideTheRow() {
            const made = makeCard({ kind: "note", title: "T", body: "B" });
            const label = "Saved to your notes, shared with the design team, the platform team "
                        + "and everyone else who was invited to Thursday's planning review";
            PlanFixture.finish(made.model, { label: label, noteId: "n9" });
            const row = child(made.view, "outcomeRow");
            const text = child(row, "doneLabel");
            const oneLine = text.font.pixelSize * 2;
            waitForItemPolished(row);
            verify(text.height > oneLine, "wrapped onto lines: " + text.height);
            verify(text.parent.x + text.parent.width <= row.maxWidth, "inside the row");
            verify(row.implicitWidth <= row.maxWidth);
            let link = null;
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].objectName === "outcomeLink")
                    link = row.children[i];
            verify(link.y >= text.parent.y + text.parent.height, "the link under the label");
        }
    }
}
