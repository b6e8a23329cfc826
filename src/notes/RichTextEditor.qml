import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// A note's Markdown in the editor page: it grows to the page's height (at least 200), so the
// surrounding scroll view scrolls it, and keeps the caret in view there. Without the web engine
// or the page, the Markdown shows as plain selectable text. One editor serves document after
// document (`show`): its page stays loaded and takes the next text.
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId
    required property string summaryId
    required property string identity
    required property string markdown
    required property Flickable scrollView
    property bool isEditable: false

    readonly property EditorBridge bridge: bridge

    // The page's time to report ready, in milliseconds.
    property alias readyTimeout: bridge.readyTimeout
    // Without the engine, or while its page fails to come up, the text shows read-only.
    readonly property bool showsText: !EditorWebEngine.available || bridge.hasFailed

    height: root.showsText ? Math.max(200, fallback.y + fallback.implicitHeight + 12)
                           : bridge.contentHeight

    // The note, tab and text go to the bridge as one document (at creation and through
    // `show`), never through bindings: the bridge keeps each document's note and tab for the
    // edits the page may still report on it.
    EditorBridge {
        id: bridge
        store: root.store
        isEditable: root.isEditable
        dark: Theme.dark

        onCaretRevealRequested: (top, bottom) => root.reveal(top, bottom)
    }

    Component.onCompleted: bridge.showDocument(root.noteId, root.summaryId, root.markdown)

    // Puts another document into this editor's page. An edit of the one it leaves still goes
    // to that one's note and tab. The same note and tab again keeps the page's document.
    function show(noteId, summaryId, identity, markdown) {
        root.noteId = noteId;
        root.summaryId = summaryId;
        root.markdown = markdown;
        root.identity = identity;
        bridge.showDocument(noteId, summaryId, markdown);
    }

    // Scrolls the note so that the caret keeps 12 points above and below it.
    function reveal(top, bottom) {
        const view = root.scrollView;
        if (!view)
            return;
        const point = root.mapToItem(view.contentItem, 0, top - 12);
        const height = bottom - top + 24;
        if (point.y < view.contentY)
            view.contentY = Math.max(0, point.y);
        else if (point.y + height > view.contentY + view.height)
            view.contentY = Math.min(view.contentHeight - view.height, point.y + height - view.height);
    }

    // The editor is being replaced: it hands over its last edit first. The page's answer goes
    // to the bridge over the channel, never to a script callback here: this view's context may
    // be gone when it arrives.
    function retire() {
        if (webLoader.item && bridge.isReady)
            EditorWebEngine.keepUntilFlushed(root, bridge);
        else
            root.destroy();
    }

    Loader {
        id: webLoader
        anchors.fill: parent
        active: EditorWebEngine.available
        visible: !bridge.hasFailed
        Component.onCompleted: {
            if (EditorWebEngine.available)
                webLoader.setSource(Qt.resolvedUrl("EditorWebView.qml"),
                                    { bridge: bridge, scrollView: root.scrollView });
        }
    }

    Text {
        id: failure
        objectName: "editorFailure"
        visible: bridge.hasFailed
        y: 12
        width: root.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font: Theme.appFont("Satoshi-Regular", 13)
        color: Theme.dangerStrong
        text: qsTr("The editor could not be loaded, so this note is shown read-only.")
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    TextEdit {
        id: fallback
        objectName: "editorFallback"
        visible: root.showsText
        y: bridge.hasFailed ? failure.y + failure.height + 8 : 12
        width: root.width
        text: root.markdown
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font: Theme.appFont("Satoshi-Regular", 15)
        color: Theme.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        TextLineSpacing {
            document: fallback.textDocument
            spacing: 6
        }
    }
}
