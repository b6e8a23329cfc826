import QtQuick
import QtTest
import Vesko.Design
import Vesko.Notes
import Vesko.Transcript
import PlaybackTestFixture

Item {
    id: root
    width: 1000
    height: 640

    Component {
        id: viewComponent
        TranscriptView {
            id: view
            width: 1000
            height: 640
            store: Fixture.store
            noteId: "note-1"
            tabsBar: NoteTabsBar {
                store: view.store
                noteId: view.noteId
            }
            titleField: NoteTitleField {
                store: view.store
                noteId: view.noteId
                maxLines: 2
            }
        }
    }

    // The notes reader's note page, which shows the view on the note's "Transcript" tab.
    Component {
        id: columnComponent
        NoteDetailColumn {
            width: 1000
            height: 640
            store: Fixture.store
        }
    }

    TestCase {
        name: "TranscriptView"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function makeView(player) {
            const view = createTemporaryObject(viewComponent, root,
                                               { player: player || Fixture.simulatedPlayer(100) });
            verify(view);
            waitForRendering(view);
            return view;
        }

        function turn(view, index) {
            const list = findChild(view, "transcriptList");
            list.positionViewAtIndex(index, ListView.Contain);
            return findChild(view, "turn_" + index);
        }

        function test_one_card_per_turn_with_plain_texts() {
            const view = makeView();
            compare(findChild(view, "transcriptList").count, 4);
            compare(findChild(turn(view, 3), "speakerLabel").text, "ghost");
            compare(findChild(turn(view, 3), "speakerDot").color, Theme.token("speakerBlue"));
            compare(findChild(turn(view, 1), "speakerDot").color, Theme.amber);
            const text = findChild(turn(view, 0), "turnText");
            compare(text.text, "Welcome, <i>everyone</i>.");
            compare(text.textFormat, Text.PlainText);
            const title = findChild(view, "titleField");
            compare(title.text, "Roadmap <b>review</b>");
            compare(title.textFormat, Text.PlainText);
            verify(!findChild(view, "emptyTranscript").visible);
            compare(findChild(turn(view, 3), "timeRange").text, "0:20 - 1:40");
        }

        function test_without_turns_one_line_and_space_still_plays() {
            Fixture.reset(JSON.stringify({ id: "note-1", title: "Quiet", transcript: [] }));
            const player = Fixture.simulatedPlayer(100);
            const view = makeView(player);
            const empty = findChild(view, "emptyTranscript");
            verify(empty.visible);
            compare(empty.text, "No transcript segments recorded for this session.");
            verify(!findChild(view, "transcriptList").visible);
            keyClick(Qt.Key_Space);
            verify(player.isPlaying);
            keyClick(Qt.Key_Space);
            verify(!player.isPlaying);
        }

        function test_space_toggles_once_per_press_and_not_with_modifiers() {
            const player = Fixture.simulatedPlayer(100);
            const view = makeView(player);
            keyClick(Qt.Key_Space);
            verify(player.isPlaying);
            keyClick(Qt.Key_Space, Qt.ShiftModifier);
            verify(player.isPlaying);
            keyClick(Qt.Key_Space, Qt.MetaModifier);
            verify(player.isPlaying);
            keyClick(Qt.Key_Space);
            verify(!player.isPlaying);
        }

        function test_a_click_on_a_turn_plays_from_its_start() {
            const player = Fixture.simulatedPlayer(100);
            const view = makeView(player);
            const card = turn(view, 2);
            const area = findChild(card, "cardArea");
            mouseClick(area, area.width / 2, area.height - 8);
            verify(player.isPlaying);
            compare(player.progress.time, 12);
            verify(turn(view, 2).isActive);
            verify(!turn(view, 0).isActive);
            player.pause();
        }

        function test_a_pill_opens_the_editor_and_another_pill_moves_it() {
            const view = makeView();
            mouseClick(findChild(turn(view, 0), "speakerPill"));
            const editor = findChild(turn(view, 0), "speakerEditCard");
            verify(editor);
            const field = findChild(editor, "speakerNameField");
            compare(field.text, "Alice");
            tryVerify(() => field.activeFocus);
            keyClick("x");
            compare(view.transcript.tempLabel, "Alicex");
            // Space typed into the field is text, not playback.
            keyClick(Qt.Key_Space);
            compare(field.text, "Alicex ");
            verify(!view.player.isPlaying);

            mouseClick(findChild(turn(view, 2), "speakerPill"));
            tryVerify(() => findChild(turn(view, 0), "speakerEditCard") === null);
            const moved = findChild(turn(view, 2), "speakerEditCard");
            verify(moved);
            compare(findChild(moved, "speakerNameField").text, "Bob");
            compare(Fixture.speakerLabel(0), "Alice");
        }

        function test_renaming_a_speaker_for_all_turns() {
            Fixture.reset(JSON.stringify({
                id: "note-1", title: "Two turns of Bob", durationSeconds: 40,
                speakers: [{ id: "s1", label: "Alice" }, { id: "s3", label: "Bob" }],
                transcript: [{ speakerId: "s3", start: 0, text: "One" },
                             { speakerId: "s1", start: 5, text: "Two" },
                             { speakerId: "s3", start: 9, text: "Three" }] }));
            const view = makeView();
            mouseClick(findChild(turn(view, 0), "speakerPill"));
            const field = findChild(findChild(turn(view, 0), "speakerEditCard"), "speakerNameField");
            tryVerify(() => field.activeFocus);
            field.selectAll();
            keyClick(Qt.Key_Delete);
            for (const character of "Robert")
                keyClick(character);
            keyClick(Qt.Key_Return);
            tryVerify(() => findChild(turn(view, 0), "speakerEditCard") === null);
            compare(Fixture.speakerLabel(0), "Robert");
            compare(Fixture.speakerLabel(2), "Robert");
            compare(Fixture.speakerLabel(1), "Alice");
            compare(findChild(turn(view, 2), "speakerLabel").text, "Robert");
        }

        function test_scrolling_shows_the_header_line_and_shadow() {
            Fixture.reset(JSON.stringify({
                id: "note-1", title: "Long", durationSeconds: 600,
                transcript: Array.from({ length: 40 }, (_, i) => ({
                    speakerId: "s" + (i % 3), start: i * 10, text: "Turn number " + i + " says a few words." })) }));
            const view = makeView();
            const list = findChild(view, "transcriptList");
            verify(!findChild(view, "headerRule").visible);
            list.contentY = list.contentY + 60;
            verify(findChild(view, "headerRule").visible);
            verify(findChild(view, "headerShadow").visible);
            // A blurred shadow of the header, drawn below it only while the turns are under it.
            const shadow = findChild(findChild(view, "headerShadow"), "shadowRing");
            verify(shadow.visible);
            list.contentY = list.originY - list.topMargin;
            verify(!findChild(view, "headerRule").visible);
            verify(!shadow.visible);
        }

        function test_playback_glides_the_spoken_turn_into_view() {
            Fixture.reset(JSON.stringify({
                id: "note-1", title: "Long", durationSeconds: 600,
                transcript: Array.from({ length: 40 }, (_, i) => ({
                    speakerId: "s" + (i % 3), start: i * 10, text: "Turn number " + i + " says a few words." })) }));
            const player = Fixture.simulatedPlayer(600);
            const view = makeView(player);
            const list = findChild(view, "transcriptList");
            // A seek while paused moves the highlight but does not scroll.
            player.seek(300, false);
            compare(view.transcript.activeIndex, 30);
            compare(list.contentY, list.originY - list.topMargin);
            // Playing into the next turn brings it to the middle.
            player.seek(309, true);
            tryCompare(view.transcript, "activeIndex", 31, 3000);
            tryVerify(() => {
                const card = findChild(view, "turn_31");
                if (!card)
                    return false;
                const middle = card.mapToItem(list, 0, card.height / 2).y;
                return Math.abs(middle - list.height / 2) < 2;
            }, 2000);
            verify(findChild(view, "turn_31").isActive);
            grabImage(view).save(Fixture.screenshotDir + "/transcript-highlighted-turn.png");
            player.pause();
        }

        function test_leaving_pauses_playback() {
            const player = Fixture.simulatedPlayer(100);
            const view = makeView(player);
            player.play();
            view.destroy();
            tryVerify(() => !player.isPlaying);
        }

        function test_the_note_page_shows_it_on_the_transcript_tab() {
            const column = createTemporaryObject(columnComponent, root);
            Fixture.store.requestSelectNote("note-1");
            Fixture.store.activeNoteTab = "transcript";
            tryVerify(() => findChild(column, "transcriptView") !== null);
            const view = findChild(column, "transcriptView");
            // The registry's player of the note: without audio it simulates.
            const player = view.player;
            verify(player);
            verify(player.usesSimulation);
            compare(findChild(view, "transcriptList").count, 4);
            compare(findChild(view, "titleField").text, "Roadmap <b>review</b>");
            player.play();
            verify(player.isPlaying);
            // Another tab takes the view away and pauses the recording.
            Fixture.store.activeNoteTab = "summary";
            tryVerify(() => findChild(column, "transcriptView") === null);
            verify(!player.isPlaying);
            verify(findChild(column, "noteDocument").visible);
        }

        function test_the_edit_card_screenshot() {
            const view = makeView();
            mouseClick(findChild(turn(view, 1), "speakerPill"));
            const editor = findChild(turn(view, 1), "speakerEditCard");
            verify(editor);
            waitForRendering(view);
            grabImage(view).save(Fixture.screenshotDir + "/speaker-edit-card.png");
        }
    }
}
