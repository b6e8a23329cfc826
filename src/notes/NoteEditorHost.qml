import QtQuick
import Vesko.Notes
import Vesko.Store

// Keeps one editor for note after note: another note or tab puts the Markdown it is given into the
// same editor page, which first hands over the last edit of the document it leaves to that
// document's own note and tab. Making a page costs seconds; swapping its content costs
// milliseconds. With nothing to edit, the page stays loaded, empty and hidden. A new revision of
// the same note and tab is no new document: the bridge has already handed the store's new text
// to the page, which keeps what was typed meanwhile.
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId
    required property string summaryId
    required property string identity
    required property string markdown
    required property bool isEditable
    required property Flickable scrollView
    property bool active: true

    property RichTextEditor current: null

    implicitHeight: current ? current.height : 0
    height: implicitHeight

    function replace() {
        const wanted = root.active && root.identity !== "" ? root.identity : "";
        if (root.current && root.current.identity === wanted)
            return;
        if (root.current) {
            if (wanted === "")
                root.current.show("", "", "", "");
            else
                root.current.show(root.noteId, root.summaryId, wanted, root.markdown);
            return;
        }
        if (wanted === "")
            return;
        root.current = editorComponent.createObject(root, {
            store: root.store,
            noteId: root.noteId,
            summaryId: root.summaryId,
            identity: wanted,
            markdown: root.markdown,
            scrollView: root.scrollView
        });
    }

    onIdentityChanged: Qt.callLater(root.replace)
    onActiveChanged: Qt.callLater(root.replace)
    Component.onCompleted: root.replace()
    // The host goes (its note view with it): the page hands over its last edit, then goes too.
    Component.onDestruction: {
        if (root.current)
            root.current.retire();
    }

    Component {
        id: editorComponent

        RichTextEditor {
            width: root.width
            isEditable: root.isEditable
        }
    }
}
