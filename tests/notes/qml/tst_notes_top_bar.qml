import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The notes top bar on a fresh store per case: what its buttons say and allow with and without a
// note, and the export through the save panel, which Qt Quick draws here as no platform offers one.
Item {
    id: root
    width: 1100
    height: 700

    Component {
        id: barComponent
        NotesTopBar {
            width: root.width
            store: Fixture.store
        }
    }

    function note(id, title) {
        return { id: id, userId: "u-1", userEmail: "ada@example.com", title: title,
                 createdAt: "2026-03-04T10:00:00Z", status: "ready", summary: "Agreed <b>plans</b>" };
    }

    // The save panel is Qt's own: its button is found by what it reads.
    function buttonTitled(item, title) {
        if (item.text === title && item.clicked !== undefined && item.visible)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = buttonTitled(item.children[i], title);
            if (found)
                return found;
        }
        return null;
    }

    TestCase {
        name: "NotesTopBar"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_buttons_data() {
            return [
                { tag: "no note", notes: [], shareEnabled: false },
                { tag: "a note", notes: [note("n-1", "Team sync")], shareEnabled: true }
            ];
        }

        function test_buttons(data) {
            Fixture.setNotes(data.notes);
            const bar = createTemporaryObject(barComponent, root);
            compare(findChild(bar, "searchTrigger").Accessible.name, "Search notes");
            compare(findChild(bar, "shareButton").Accessible.name, "Share");
            compare(findChild(bar, "shareButton").enabled, data.shareEnabled);
            compare(findChild(bar, "copyButton").Accessible.name, "Copy note in Markdown format");
            compare(findChild(bar, "moreButton").Accessible.name, "More actions");
            compare(findChild(bar, "askButton").Accessible.checked, false);
            mouseClick(findChild(bar, "askButton"));
            compare(findChild(bar, "askButton").Accessible.checked, true);
        }

        function test_more_menu_rows() {
            Fixture.setNotes([note("n-1", "Team sync")]);
            const bar = createTemporaryObject(barComponent, root);
            mouseClick(findChild(bar, "moreButton"));
            verify(bar.isMoreOpen);
            const names = { copyMarkdown: "Copy note as Markdown", copyText: "Copy summary text",
                            exportMarkdown: "Download as Markdown",
                            downloadAudio: "Download audio source", deleteNote: "Delete note" };
            for (const name in names)
                tryCompare(findChild(bar, name).Accessible, "name", names[name]);
            keyClick(Qt.Key_Escape);
            tryCompare(bar, "isMoreOpen", false);
        }

        // The panel opens in the home folder with the note's file name and writes the note there.
        function test_export_through_the_save_panel() {
            Fixture.setNotes([note("n-1", "Team sync")]);
            Fixture.takeHomeFile("vesko-team-sync.md");
            const bar = createTemporaryObject(barComponent, root);
            mouseClick(findChild(bar, "moreButton"));
            tryVerify(() => findChild(bar, "exportMarkdown") !== null);
            mouseClick(findChild(bar, "exportMarkdown"));
            compare(bar.isMoreOpen, false);
            const dialog = findChild(bar, "exportDialog");
            tryCompare(dialog, "visible", true);
            const field = findChild(root.Window.window.contentItem, "fileNameTextField");
            verify(field, "the save panel's name field");
            compare(field.text, "vesko-team-sync.md");
            const save = buttonTitled(root.Window.window.contentItem, "Save");
            verify(save, "the save panel's Save button");
            mouseClick(save);
            tryCompare(dialog, "visible", false);
            compare(Fixture.takeHomeFile("vesko-team-sync.md"), "# Team sync\n\nAgreed <b>plans</b>");
            compare(Fixture.store.toastText, "Markdown exported");
        }

        // The panel Qt Quick draws would write over a file without a word: the bar asks first,
        // and Cancel leaves the file as it was.
        function test_export_asks_before_replacing_a_file() {
            Fixture.setNotes([note("n-1", "Team sync")]);
            Fixture.writeHomeFile("vesko-team-sync.md", "kept");
            const bar = createTemporaryObject(barComponent, root);
            for (const answer of ["Cancel", "Replace"]) {
                mouseClick(findChild(bar, "moreButton"));
                tryVerify(() => findChild(bar, "exportMarkdown") !== null);
                mouseClick(findChild(bar, "exportMarkdown"));
                const dialog = findChild(bar, "exportDialog");
                tryCompare(dialog, "visible", true);
                mouseClick(buttonTitled(root.Window.window.contentItem, "Save"));
                tryCompare(dialog, "visible", false);
                tryCompare(bar.replaceConfirm, "opened", true);
                compare(Fixture.readHomeFile("vesko-team-sync.md"), "kept");
                const button = buttonTitled(root.Window.window.contentItem, answer);
                verify(button, answer);
                mouseClick(button);
                tryCompare(bar.replaceConfirm, "visible", false);
            }
            compare(Fixture.takeHomeFile("vesko-team-sync.md"), "# Team sync\n\nAgreed <b>plans</b>");
        }
    }
}
