import QtQuick
import QtTest
import AskTestFixture
import Vesko.Ask

// An answer in the chat's Markdown: markup in it stays text and fetches nothing, the cursor has a
// row of its own, and the space below the column follows the last block.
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
    }
}
