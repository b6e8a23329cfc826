import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

// The hover help of the player's and the transcript's controls: after the pointer rests on a
// control its text shows, in plain text, and goes when the pointer leaves; the control still
// takes the click.
Item {
    id: root
    width: 400
    height: 240

    Component {
        id: playPause
        PlayPauseButton {
            isPlaying: false
            isBuffering: false
            accessibleName: "Play recording"
            helpText: "Play (Space)"
        }
    }
    Component {
        id: skip
        PlayerSkipButton {
            seconds: -15
            name: "Back 15 seconds"
        }
    }
    Component {
        id: timestamp
        TimestampChip {
            timeRange: "1:15 - 1:40"
            helpText: "Play from 1:15"
        }
    }
    Component {
        id: pill
        SpeakerPill {
            speakerName: "Ada"
            dotColor: Theme.amber
            accessibleName: "Edit speaker Ada"
        }
    }
    Component {
        id: switchChip
        SwitchSpeakerChip {
            speakerName: "Dan"
            dotColor: Theme.amber
            helpText: "Switch to <b>Dan</b>"
        }
    }
    Component {
        id: square
        SquareGlyphButton {
            glyph: "check"
            glyphSize: 12
            foreground: Theme.ink
            fill: Theme.listSelected
            hoverFill: Theme.rowHover
            helpText: "Save"
        }
    }

    TestCase {
        name: "TranscriptHelpTexts"
        when: windowShown

        function test_shows_after_a_rest_and_goes_on_leaving_data() {
            return [
                { tag: "play", component: playPause, text: "Play (Space)" },
                { tag: "skip", component: skip, text: "Back 15 seconds" },
                { tag: "time chip", component: timestamp, text: "Play from 1:15" },
                { tag: "speaker pill", component: pill, text: "Click to edit speaker" },
                { tag: "switch chip", component: switchChip, text: "Switch to <b>Dan</b>" },
                { tag: "square button", component: square, text: "Save" }
            ];
        }

        function test_shows_after_a_rest_and_goes_on_leaving(data) {
            const control = createTemporaryObject(data.component, root, { x: 150, y: 120 });
            verify(control);
            let clicks = 0;
            control.clicked.connect(() => { clicks += 1; });
            const tip = findChild(control, "helpTip");
            verify(tip);
            compare(tip.helpText, data.text);
            compare(tip.contentItem.textFormat, Text.PlainText);
            verify(!tip.visible);

            mouseMove(control, control.width / 2, control.height / 2);
            tryVerify(() => tip.visible, 3000, "the help shows after a rest");
            mouseClick(control);
            compare(clicks, 1);
            mouseMove(root, 2, 2);
            tryVerify(() => !tip.visible, 3000, "the help goes with the pointer");
        }
    }
}
