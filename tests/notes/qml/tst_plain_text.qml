import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// Note text is shown as typed, never as markup: a title that is an image tag fetches nothing and
// reads literally in the notes list, the note's title and the search palette.
Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: workspaceComponent
        NotesWorkspaceView {
            anchors.fill: parent
            store: Fixture.store
        }
    }
    Component {
        id: paletteComponent
        SearchPalette {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    TestCase {
        name: "PlainText"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function texts(item, found) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.textFormat !== undefined && child.text !== undefined)
                    found.push(child);
                texts(child, found);
            }
            return found;
        }

        function test_untrusted_titles_data() {
            return [
                { tag: "image", title: '<img src="http://127.0.0.1:' + Fixture.watchPort + '/x">' },
                { tag: "bold", title: "<b>x</b>" }
            ];
        }

        function test_untrusted_titles(data) {
            Fixture.setNotes([{ id: "n-1", userId: "u-1", userEmail: "ada@example.com",
                                title: data.title, createdAt: "2026-03-04T10:00:00Z",
                                status: "ready", summary: data.title,
                                tags: [data.title] }]);
            const workspace = createTemporaryObject(workspaceComponent, root);
            const palette = createTemporaryObject(paletteComponent, root);
            wait(300);

            const row = findChild(workspace, "rowTitle");
            verify(row);
            compare(row.text, data.title);
            compare(row.textFormat, Text.PlainText);
            const title = findChild(workspace, "titleField");
            verify(title);
            compare(title.text, data.title);
            compare(title.textFormat, TextEdit.PlainText);
            const result = findChild(palette, "resultTitle");
            verify(result);
            compare(result.text, data.title);

            // Every text item of both views is plain.
            const all = texts(workspace, []).concat(texts(palette, []));
            verify(all.length > 10);
            for (const item of all)
                verify(item.textFormat === Text.PlainText || item.textFormat === TextEdit.PlainText,
                       "not plain: " + item.objectName + " " + item.text);
            wait(300);
            compare(Fixture.watchHits, 0);
        }
    }
}
