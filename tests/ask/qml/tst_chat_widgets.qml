import QtQuick
import QtTest
import Vesko.Ask.Widgets
import Vesko.Design

// The assistant's header spends frames only while it thinks and motion is allowed: the orbiting
// ring, the breathing emblem and the shimmering word each stop when the answer streams, when it
// settles, when the header is hidden, and under reduce motion. Leaving "thinking", the word fades
// and collapses instead of vanishing, and its frames stop once it is gone.
Item {
    id: root
    width: 300
    height: 100

    Component {
        id: headerComponent
        AssistantAvatarHeader {}
    }

    TestCase {
        name: "ChatWidgets"
        when: windowShown

        function parts(header) {
            return {
                spinner: findChild(header, "orbitalSpinner"),
                emblem: findChild(header, "emblem"),
                word: findChild(header, "thinkingWord"),
                box: findChild(header, "thinkingLabel")
            }
        }

        function test_framesRunOnlyWhileThinking_data() {
            return [
                { tag: "thinking", phase: "thinking", reduceMotion: false, shown: true, frames: true },
                { tag: "streaming", phase: "streaming", reduceMotion: false, shown: true, frames: false },
                { tag: "settled", phase: "settled", reduceMotion: false, shown: true, frames: false },
                { tag: "thinking, reduce motion", phase: "thinking", reduceMotion: true, shown: true, frames: false },
                { tag: "thinking, hidden", phase: "thinking", reduceMotion: false, shown: false, frames: false }
            ]
        }

        function test_framesRunOnlyWhileThinking(data) {
            const header = createTemporaryObject(headerComponent, root, {
                phase: data.phase, reduceMotion: data.reduceMotion, visible: data.shown })
            const p = parts(header)
            // Let any entrance or exit settle first: only what keeps running counts.
            wait(500)
            compare(p.spinner.animating, data.frames, "ring")
            compare(p.emblem.animating, data.frames, "emblem")
            compare(p.word.animating, data.frames, "word")
        }

        function test_theWordFadesOutWhenTheAnswerStreams() {
            const header = createTemporaryObject(headerComponent, root, { phase: "thinking" })
            const p = parts(header)
            wait(100)
            verify(p.word.visible)
            header.phase = "streaming"
            // Still on screen, on its way out: fading, and still drawn while it does.
            verify(p.word.visible, "the word vanished at once")
            verify(p.box.opacity > 0.5, "opacity " + p.box.opacity)
            tryCompare(p.box, "opacity", 0, 1000)
            tryCompare(p.word, "visible", false)
            verify(!p.word.animating)
            tryCompare(p.box, "width", 0)
        }
    }
}
