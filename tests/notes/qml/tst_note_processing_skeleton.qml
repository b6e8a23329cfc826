import QtQuick
import QtTest
import Vesko.Notes

// The placeholder of a note still being made: read as its status text alone, the status in plain
// text, the recording's length, the sections of the tab it stands for, and its waveform moving
// only while motion is allowed.
Item {
    id: root
    width: 900
    height: 900

    Component {
        id: skeletonComponent
        NoteProcessingSkeleton {
            width: root.width
        }
    }

    TestCase {
        name: "NoteProcessingSkeleton"
        when: windowShown

        function test_shows_data() {
            return [
                { tag: "summary, 2:05", seconds: 125, transcript: false, length: "2:05",
                  status: "Writing your summary\u2026" },
                { tag: "transcript, an hour", seconds: 3600.7, transcript: true, length: "60:00",
                  status: "Transcribing <b>audio</b>" },
                { tag: "length unknown", seconds: 0, transcript: false, length: "0:45",
                  status: "Uploading" }
            ];
        }

        function test_shows(data) {
            const skeleton = createTemporaryObject(skeletonComponent, root, {
                durationSeconds: data.seconds, showsTranscript: data.transcript,
                statusText: data.status });
            compare(skeleton.Accessible.role, Accessible.StaticText);
            compare(skeleton.Accessible.name, data.status);
            const banner = findChild(skeleton, "statusBanner");
            compare(banner.text, data.status);
            compare(banner.Accessible.ignored, true);
            const length = findChild(skeleton, "lengthLabel");
            compare(length.text, data.length);
            compare(length.textFormat, Text.PlainText);
            const sections = findChild(skeleton, data.transcript ? "transcriptSections"
                                                                 : "summarySections");
            verify(sections);
            verify(sections.item);
            compare(sections.Accessible.ignored, true);
            compare(findChild(skeleton, "sectionCard150") !== null, !data.transcript);
            tryCompare(skeleton, "opacity", 1);
        }

        function test_status_text_is_plain() {
            const skeleton = createTemporaryObject(skeletonComponent, root, {
                durationSeconds: 10, showsTranscript: false, statusText: "<i>x</i>" });
            const banner = findChild(skeleton, "statusBanner");
            let plain = 0;
            for (let i = 0; i < banner.children.length; ++i) {
                const child = banner.children[i];
                if (child.text === "<i>x</i>") {
                    compare(child.textFormat, Text.PlainText);
                    ++plain;
                }
            }
            compare(plain, 1);
        }

        function test_waveform_breathes() {
            const skeleton = createTemporaryObject(skeletonComponent, root, {
                durationSeconds: 10, showsTranscript: false, statusText: "Uploading" });
            const waveform = findChild(skeleton, "waveform");
            const start = waveform.elapsed;
            tryVerify(() => waveform.elapsed > start, 2000);
            skeleton.visible = false;
            wait(50);
            const stopped = waveform.elapsed;
            wait(150);
            compare(waveform.elapsed, stopped);
        }
    }
}
