import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 700
    height: 400

    Component {
        id: cardComponent
        TranscriptTurnCard {
            width: 600
        }
    }

    Component {
        id: editorStandIn
        Rectangle {
            objectName: "editorStandIn"
            implicitWidth: 200
            implicitHeight: 60
            color: Theme.neutral100
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "TranscriptTurnCard"
        when: windowShown

        function makeCard(properties) {
            const defaults = {
                turnIndex: 0, label: "Alice <b>A</b>", colorToken: "speakerViolet",
                text: "We ship <i>Friday</i>. " + "More words follow. ".repeat(20),
                timeRange: "1:02:03 - 1:02:10", jumpToolTip: "Jump audio to 1:02:03",
                pillAccessibleName: "Edit speaker Alice", isActive: false, isEditing: false,
                editor: editorStandIn
            };
            for (const key in properties)
                defaults[key] = properties[key];
            const card = createTemporaryObject(cardComponent, root, defaults);
            verify(card);
            return {
                card: card,
                seek: createTemporaryObject(spyComponent, root, { target: card, signalName: "seek" }),
                edit: createTemporaryObject(spyComponent, root, { target: card, signalName: "editSpeaker" })
            };
        }

        function test_texts_are_plain_and_whole() {
            const c = makeCard({});
            const text = findChild(c.card, "turnText");
            compare(text.textFormat, Text.PlainText);
            verify(text.text.indexOf("We ship <i>Friday</i>.") === 0);
            verify(text.lineCount > 1);
            verify(!text.truncated);
            const label = findChild(c.card, "speakerLabel");
            compare(label.textFormat, Text.PlainText);
            compare(label.text, "Alice <b>A</b>");
            compare(label.lineCount, 1);
            compare(findChild(c.card, "timeRange").text, "1:02:03 - 1:02:10");
            compare(findChild(c.card, "speakerDot").color, Theme.token("speakerViolet"));
        }

        function test_clicks_data() {
            return [
                { tag: "card plays", target: "cardArea", editing: false, seeks: 1, edits: 0 },
                { tag: "chip plays", target: "timestampChip", editing: false, seeks: 1, edits: 0 },
                { tag: "pill edits, no seek", target: "speakerPill", editing: false, seeks: 0, edits: 1 },
                { tag: "card while editing does nothing", target: "cardArea", editing: true, seeks: 0, edits: 0 },
                { tag: "chip still plays while editing", target: "timestampChip", editing: true, seeks: 1, edits: 0 }
            ];
        }

        function test_clicks(data) {
            const c = makeCard({ isEditing: data.editing });
            const target = findChild(c.card, data.target);
            if (data.target === "cardArea")
                mouseClick(target, target.width / 2, target.height - 6);
            else
                mouseClick(target);
            compare(c.seek.count, data.seeks);
            compare(c.edit.count, data.edits);
        }

        function test_the_editor_takes_the_pills_place() {
            const c = makeCard({ isEditing: true });
            verify(!findChild(c.card, "speakerPill").visible);
            verify(findChild(c.card, "editorStandIn"));
            const closed = makeCard({});
            compare(findChild(closed.card, "editorStandIn"), null);
        }

        function test_the_active_turn_is_tinted_data() {
            return [{ tag: "active", active: true }, { tag: "other", active: false }];
        }

        function test_the_active_turn_is_tinted(data) {
            const c = makeCard({ isActive: data.active });
            const background = findChild(c.card, "cardBackground");
            tryCompare(background, "color", data.active
                       ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.07)
                       : Theme.borderTint(0x000000, 0.02));
            compare(findChild(c.card, "activeShadow").active, data.active);
        }

        // The highlight's shadow fades out with the tint instead of vanishing, and then goes:
        // a card at rest that is not the spoken one holds no shadow at all.
        function test_the_highlight_shadow_fades_and_then_goes() {
            if (Theme.reduceMotion)
                skip("reduce motion is on: the highlight jumps");
            const c = makeCard({ isActive: true });
            const shadow = findChild(c.card, "activeShadow");
            verify(shadow.active);
            c.card.isActive = false;
            verify(shadow.active, "the shadow is still fading out");
            verify(c.card.highlight > 0);
            tryCompare(shadow, "active", false, 1000);
            compare(c.card.highlight, 0);
            c.card.isActive = true;
            tryCompare(c.card, "highlight", 1, 1000);
            verify(shadow.active);
        }

        function test_accessibility() {
            const c = makeCard({});
            compare(findChild(c.card, "speakerPill").Accessible.name, "Edit speaker Alice");
            compare(findChild(c.card, "timestampChip").Accessible.name, "Jump audio to 1:02:03");
            compare(c.card.Accessible.role, Accessible.ListItem);
            c.card.Accessible.pressAction();
            compare(c.seek.count, 1);
        }
    }
}
