import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript
import PlaybackTestFixture

Item {
    id: root
    width: 700
    height: 400

    Component {
        id: modelComponent
        TranscriptModel {}
    }

    Component {
        id: cardComponent
        SpeakerEditCard {
            x: 20
            y: 20
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Rectangle {
        id: elsewhere
        objectName: "elsewhere"
        width: 10
        height: 10
        activeFocusOnTab: true
    }

    TestCase {
        name: "SpeakerEditCard"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        // The card as the transcript opens it on turn `turn` of the fixture's note.
        function makeCard(turn) {
            const model = createTemporaryObject(modelComponent, root,
                                                { store: Fixture.store, noteId: "note-1" });
            model.editSpeaker(turn);
            const card = createTemporaryObject(cardComponent, root, {
                currentSpeakerName: model.editorSpeakerName, colorToken: model.editorColorToken,
                checkboxLabel: model.editorCheckboxLabel, otherSpeakers: model.otherSpeakers,
                label: model.tempLabel, applyToAll: model.applyToAll });
            verify(card);
            return {
                card: card,
                commit: createTemporaryObject(spyComponent, root, { target: card, signalName: "commit" }),
                cancel: createTemporaryObject(spyComponent, root, { target: card, signalName: "cancel" }),
                toggled: createTemporaryObject(spyComponent, root, { target: card, signalName: "applyToAllToggled" })
            };
        }

        function test_opens_with_the_name_and_the_focus() {
            const c = makeCard(0);
            const field = findChild(c.card, "speakerNameField");
            compare(field.text, "Alice");
            tryVerify(() => field.activeFocus);
            compare(findChild(c.card, "checkboxLabel").text, "Rename all \u201CAlice\u201D segments");
            compare(findChild(c.card, "checkboxLabel").textFormat, Text.PlainText);
            compare(findChild(c.card, "editorDot").color, Theme.token("speakerBlue"));
            verify(findChild(c.card, "switchRow").visible);
        }

        function test_a_turn_without_a_record_offers_every_speaker() {
            const c = makeCard(3);
            compare(findChild(c.card, "speakerNameField").text, "ghost");
            compare(findChild(c.card, "checkboxLabel").text, "Rename all \u201Cghost\u201D segments");
            verify(findChild(c.card, "switchChip_s1"));
            verify(findChild(c.card, "switchChip_s2"));
            verify(findChild(c.card, "switchChip_s3"));
            compare(findChild(c.card, "editorDot").color, Theme.token("speakerBlue"));
        }

        function test_the_only_speaker_has_no_switch_row() {
            Fixture.reset(JSON.stringify({
                id: "note-1", title: "Solo", speakers: [{ id: "s1", label: "Alice" }],
                transcript: [{ speakerId: "s1", start: 0, text: "Hello" }] }));
            const c = makeCard(0);
            verify(!findChild(c.card, "switchRow").visible);
        }

        function test_return_commits_the_text_as_typed_data() {
            return [
                { tag: "empty", text: "", flag: true },
                { tag: "spaces kept", text: "  Dana ", flag: true },
                { tag: "this turn only", text: "Eve", flag: false }
            ];
        }

        function test_return_commits_the_text_as_typed(data) {
            const c = makeCard(0);
            c.card.applyToAll = data.flag;
            const field = findChild(c.card, "speakerNameField");
            tryVerify(() => field.activeFocus);
            field.selectAll();
            keyClick(Qt.Key_Delete);
            for (const character of data.text)
                keyClick(character);
            keyClick(Qt.Key_Return);
            compare(c.commit.count, 1);
            compare(c.commit.signalArguments[0][0], data.text);
            compare(c.commit.signalArguments[0][1], data.flag);
        }

        function test_a_chip_passes_the_speakers_id_and_false() {
            const c = makeCard(0);
            verify(c.card.applyToAll);
            const chip = findChild(c.card, "switchChip_s3");
            compare(findChild(chip, "chipLabel").text, "Bob");
            compare(chip.Accessible.name, "Switch segment to Bob");
            mouseClick(chip);
            compare(c.commit.count, 1);
            compare(c.commit.signalArguments[0][0], "s3");
            compare(c.commit.signalArguments[0][1], false);
        }

        function test_buttons() {
            const c = makeCard(0);
            const save = findChild(c.card, "saveSpeaker");
            compare(save.Accessible.name, "Save speaker name");
            compare(findChild(save, "glyphBackground").color, Theme.accent);
            mouseMove(save);
            tryCompare(findChild(save, "glyphBackground"), "color", Theme.token("accentHover"));
            compare(findChild(save, "glyph").color, Theme.white);
            mouseClick(save);
            compare(c.commit.count, 1);
            compare(c.commit.signalArguments[0][0], "Alice");

            const cancel = findChild(c.card, "cancelSpeaker");
            compare(cancel.Accessible.name, "Cancel");
            compare(findChild(cancel, "glyph").color, Theme.neutral500);
            mouseMove(cancel);
            tryCompare(findChild(cancel, "glyph"), "color", Theme.neutral900);
            tryCompare(findChild(cancel, "glyphBackground"), "color", Theme.neutral200);
            mouseClick(cancel);
            compare(c.cancel.count, 1);
        }

        function test_escape_cancels_only_while_typing() {
            const c = makeCard(0);
            const field = findChild(c.card, "speakerNameField");
            tryVerify(() => field.activeFocus);
            keyClick(Qt.Key_Escape);
            compare(c.cancel.count, 1);
            elsewhere.forceActiveFocus();
            keyClick(Qt.Key_Escape);
            compare(c.cancel.count, 1);
        }

        function test_the_whole_checkbox_row_toggles() {
            const c = makeCard(0);
            const checkbox = findChild(c.card, "applyToAll");
            compare(checkbox.Accessible.role, Accessible.CheckBox);
            compare(checkbox.Accessible.description, "On");
            mouseClick(findChild(c.card, "checkboxLabel"));
            compare(c.toggled.count, 1);
            mouseClick(findChild(c.card, "checkBox"));
            compare(c.toggled.count, 2);
        }
    }
}
