import QtQuick
import Vesko.Notes
import Vesko.Store

// Keeps one editor per identity (note, tab and revision): a new identity makes a new editor with
// the Markdown it is given; the editor it replaces first hands over its last edit, then goes.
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
            root.current.retire();
            root.current = null;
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
