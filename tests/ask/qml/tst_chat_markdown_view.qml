import QtQuick
import QtTest
import AskTestFixture
import Vesko.Ask
import Vesko.Design

// An answer in the chat's Markdown: markup in it stays text and fetches nothing, the cursor has a
// row of its own, the space below the column follows the last block, and a task's checkbox is
// drawn, filled once ticked.
Item {
    id: root
    width: 400
    height: 600

    Component {
        id: viewComponent
        ChatMarkdownView {
            width: 330
        }
    }

    TestCase {
        name: "ChatMarkdownView"
        when: windowShown

        function cleanup() {
            Theme.preference = "auto"
        }

        function answerOf(view) {
            return findChild(view, "answerText")
        }

        function test_markupIsShownAndNothingLoads_data() {
            return [{ tag: "tab", variant: "tab" }, { tag: "drawer", variant: "drawer" }]
        }

        function test_markupIsShownAndNothingLoads(data) {
            const base = "http://127.0.0.1:" + Fixture.watchPort
            const text = "# Title\n<img src=\"" + base + "/a.png\"> and <a href=\"" + base
                + "/b\">a link</a>\n<script src=\"" + base + "/c.js\">alert(1)</script>\n"
                + "![image](" + base + "/d.png) [link](" + base + "/e)"
            const view = createTemporaryObject(viewComponent, root, { text: text, variant: data.variant })
            const answer = answerOf(view)
            compare(answer.textFormat, TextEdit.PlainText)
            verify(answer.readOnly)
            verify(answer.selectByMouse)
            waitForRendering(view)
            wait(300)
            verify(answer.text.indexOf("<img src=\"" + base + "/a.png\">") >= 0, answer.text)
            verify(answer.text.indexOf("<script src=") >= 0)
            verify(answer.text.indexOf("![image](") >= 0)
            compare(answer.linkAt(20, answer.height - 5), "")
            compare(Fixture.watchHits, 0)
        }

        function test_cursorRow_data() {
            return [
                { tag: "empty with cursor", text: "", cursor: true, textShown: false, gap: 0 },
                { tag: "empty without cursor", text: "", cursor: false, textShown: false, gap: 0 },
                { tag: "list with cursor", text: "intro\n- a", cursor: true, textShown: true, gap: 14 },
                { tag: "list without cursor", text: "intro\n- a", cursor: false, textShown: true, gap: 0 }
            ]
        }

        function test_cursorRow(data) {
            const view = createTemporaryObject(viewComponent, root, { text: data.text, showsCursor: data.cursor })
            compare(answerOf(view).visible, data.textShown)
            compare(findChild(view, "cursorRow").visible, data.cursor)
            compare(view.markdown.cursorTopGap, data.text === "" ? 0 : 14)
            if (!data.cursor && data.text === "")
                compare(view.implicitHeight, 0)
            // Without the cursor a list leaves its space below the column.
            compare(view.markdown.trailingPadding, !data.cursor && data.textShown ? 14 : 0)
        }

        function test_streamingGrowsTheSameText() {
            const view = createTemporaryObject(viewComponent, root, { text: "Hello", showsCursor: true })
            const answer = answerOf(view)
            const first = answer.height
            view.text = "Hello\n\n- one\n- two\n- three"
            verify(answer.height > first)
            compare(answer.text, "Hello\n\t\u2022\tone\n\t\u2022\ttwo\n\t\u2022\tthree")
        }

        // The checkbox stands in the first 13 points of the task's line: a ticked one is a filled
        // square, an open one only its edge.
        function test_taskCheckboxIsDrawn_data() {
            return [
                { tag: "ticked", text: "- [x] Done", least: 100, most: 13 * 13 },
                { tag: "open", text: "- [ ] Open", least: 30, most: 100 }
            ]
        }

        function test_taskCheckboxIsDrawn(data) {
            Theme.preference = "light"
            const view = createTemporaryObject(viewComponent, root, { text: data.text, variant: "tab" })
            const answer = answerOf(view)
            waitForRendering(answer)
            const image = grabImage(answer)
            const background = image.pixel(image.width - 1, 0)
            let inked = 0
            for (let x = 0; x < 14; ++x) {
                for (let y = 0; y < Math.min(image.height, 30); ++y) {
                    const p = image.pixel(x, y)
                    if (Math.abs(p.r - background.r) + Math.abs(p.g - background.g)
                            + Math.abs(p.b - background.b) > 0.5)
                        ++inked
                }
            }
            verify(inked >= data.least && inked <= data.most, "inked pixels: " + inked)
        }
    }
}
