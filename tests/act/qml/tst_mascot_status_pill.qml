import QtQuick
import QtTest
import Vesko.Act

Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: pillComponent
        MascotStatusPill {}
    }

    TestCase {
        name: "MascotStatusPill"
        when: windowShown

        function test_saysWhatTheAgentDoes_data() {
            return [
                { tag: "idle", state: "idle", label: "Vesko" },
                { tag: "thinking", state: "thinking", label: "Vesko is thinking" },
                { tag: "working", state: "working", label: "Vesko is working" },
            ];
        }

        // The text that shows the label now.
        function shownText(pill) {
            const a = findChild(pill, "pillTextA");
            const b = findChild(pill, "pillTextB");
            return a.text === pill.label ? a : b;
        }
        function otherText(pill) {
            const a = findChild(pill, "pillTextA");
            return a === shownText(pill) ? findChild(pill, "pillTextB") : a;
        }

        function test_saysWhatTheAgentDoes(data) {
            const pill = createTemporaryObject(pillComponent, stage, { mascotState: data.state });
            compare(pill.Accessible.name, data.label);
            compare(pill.Accessible.role, Accessible.StaticText);
            compare(shownText(pill).text, data.label);
            compare(shownText(pill).textFormat, Text.PlainText);
            compare(shownText(pill).opacity, 1);
            compare(pill.implicitHeight, 30);
        }

        function test_withReducedMotionTheTextChangesAtOnce() {
            const pill = createTemporaryObject(pillComponent, stage, { mascotState: "idle", reduceMotion: true });
            pill.mascotState = "working";
            compare(shownText(pill).text, "Vesko is working");
            compare(shownText(pill).opacity, 1);
            compare(otherText(pill).opacity, 0);
        }

        function test_aNewTextFadesInWhileTheOldOneLeaves() {
            const pill = createTemporaryObject(pillComponent, stage, { mascotState: "idle", reduceMotion: false });
            const before = pill.implicitWidth;
            pill.mascotState = "thinking";
            const incoming = shownText(pill);
            const outgoing = otherText(pill);
            compare(incoming.text, "Vesko is thinking");
            verify(incoming.opacity < 1);
            compare(outgoing.text, "Vesko");
            tryCompare(incoming, "opacity", 1);
            tryCompare(outgoing, "opacity", 0);
            tryVerify(() => pill.implicitWidth > before + 20);
        }
    }
}
