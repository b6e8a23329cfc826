import QtQuick
import QtTest
import PlanTest
import Vesko.Act
import Vesko.Design

Item {
    id: stage
    width: 700
    height: 900

    Component {
        id: cardComponent
        ActPlanCard { width: 540 }
    }

    TestCase {
        name: "ActPlanCard"
        when: windowShown

        readonly property var email: ({ kind: "email", to: ["ann@example.com"], subject: "Notes", body: "Hi <b>Ann</b>" })

        function plan(output, more) {
            const made = {
                title: "Follow up <i>now</i>",
                sources: [{ noteId: "n1", title: "Weekly <b>sync</b>", createdAt: "2026-03-02T09:00:00Z" }],
                steps: [{ label: "Read the notes", status: "done" },
                        { label: "Send the e-mail", status: "needs_approval" }],
                output: output
            };
            for (const key in more || {})
                made[key] = more[key];
            return made;
        }

        function makeCard(output, more) {
            const model = PlanFixture.card(plan(output, more));
            verify(model);
            const view = createTemporaryObject(cardComponent, stage, { card: model });
            verify(view);
            waitForRendering(view);
            return { model: model, view: view };
        }

        function visibleChild(parent, name) {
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

        function test_serviceTextStaysPlain() {
            const made = makeCard(email);
            for (const name of ["planTitle", "sourceTitle", "stepLabel", "bodyText"]) {
                const item = visibleChild(made.view, name);
                compare(item.textFormat, Text.PlainText, name);
            }
            compare(visibleChild(made.view, "planTitle").text, "Follow up <i>now</i>");
            compare(made.view.Accessible.name, "Vesko\u2019s plan: Follow up <i>now</i>");
        }

        function test_pendingEmailApprovesWhatWasTyped() {
            const made = makeCard(email);
            compare(all(made.view, "stepBadge").length, 1, "only the waiting step asks for an OK");
            const field = visibleChild(made.view, "addressField");
            verify(field.visible, "recipients are editable outside edit mode");
            compare(visibleChild(made.view, "subjectText").text, "Notes");
            field.forceActiveFocus();
            field.selectAll();
            keySequence("Ctrl+A");
            for (const ch of "Bo <BO@Example.com>, junk")
                keyClick(ch);
            compare(made.model.toInput, "Bo <BO@Example.com>, junk");
            const approve = visibleChild(made.view, "approveButton");
            compare(approve.text, "Open in Mail");
            click(approve);
            const event = lastEvent();
            compare(event.kind, "approve");
            compare(event.value.to, ["bo@example.com"]);
            compare(PlanFixture.outputOf(made.model).to, ["bo@example.com"]);
        }

        function test_editingSwapsTextForEditors() {
            const made = makeCard(email);
            click(visibleChild(made.view, "editButton"));
            verify(made.model.editing);
            compare(visibleChild(made.view, "editButton").text, "Done editing");
            const subject = visibleChild(made.view, "subjectField");
            verify(subject.visible);
            subject.forceActiveFocus();
            subject.selectAll();
            keyClick(Qt.Key_Delete);
            keyClick("Q");
            compare(PlanFixture.outputOf(made.model).subject, "Q");
            const editor = visibleChild(made.view, "bodyEditor");
            verify(editor.visible);
            compare(visibleChild(editor, "editorArea").textFormat, TextEdit.PlainText);
            compare(visibleChild(editor, "editorArea").Accessible.name, "Draft body");
            verify(!visibleChild(made.view, "bodyText").visible);
        }

        function test_copyAndCancelHandOnAndChangeNothing() {
            const made = makeCard(email);
            made.model.toInput = "cy@x.io";
            click(visibleChild(made.view, "copyButton"));
            compare(lastEvent().kind, "copy");
            compare(lastEvent().value.to, ["cy@x.io"]);
            compare(PlanFixture.outputOf(made.model).to, ["ann@example.com"], "copy stores nothing");
            click(visibleChild(made.view, "cancelButton"));
            compare(lastEvent().kind, "cancel");
        }

        function test_longBodyFoldsBehindTheToggle() {
            const made = makeCard({ kind: "note", title: "T", body: "line\n".repeat(12) });
            const toggle = visibleChild(made.view, "expandToggle");
            verify(toggle.visible);
            compare(toggle.text, "Show full draft");
            const shortText = visibleChild(made.view, "bodyText").text;
            verify(shortText.endsWith("\u2026"));
            click(toggle);
            compare(toggle.text, "Show less");
            compare(visibleChild(made.view, "bodyText").text, "line\n".repeat(12));
        }

        function test_sourceChipOpensItsNote() {
            const made = makeCard(email);
            const chip = visibleChild(made.view, "sourceChip");
            compare(chip.Accessible.name, "Open Weekly <b>sync</b>");
            compare(visibleChild(chip, "sourceDate").text, "\u00B7 Mar 2");
            click(chip);
            compare(lastEvent().kind, "openNote");
            compare(lastEvent().value, "n1");
        }
    }
}
