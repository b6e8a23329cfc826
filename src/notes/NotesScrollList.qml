import QtQuick
import QtQuick.Controls
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// The notes that pass the date filter, by day, newest first; it follows the store's selection.
Item {
    id: root

    required property WorkspaceStore store
    required property NotesListModel notes

    NotesEmptyRange {
        objectName: "notesEmpty"
        width: root.width
        visible: root.notes.count === 0
        showsShowAll: root.notes.showsShowAll
        onShowAll: root.notes.showAll()
    }

    ListView {
        id: list
        objectName: "notesList"

        anchors.fill: parent
        anchors.rightMargin: 2
        visible: root.notes.count > 0
        clip: true
        spacing: 6
        model: root.notes
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        activeFocusOnTab: true
        keyNavigationEnabled: false
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Notes")

        section.property: "dayKey"
        section.criteria: ViewSection.FullString
        section.delegate: NoteDateGroupHeader {
            required property string section
            width: ListView.view.width
            title: root.notes.revision >= 0 ? root.notes.dayTitle(section) : ""
            count: root.notes.revision >= 0 ? root.notes.dayCount(section) : 0
            gap: root.notes.revision >= 0 && root.notes.count > 0
                 && root.notes.data(root.notes.index(0, 0), NotesListModel.DayKeyRole) === section ? 0 : 6
        }

        delegate: NoteRow {
            width: ListView.view.width
            onActivated: noteId => root.notes.select(noteId)
        }

        // A hand on the list takes over from a glide to the selection.
        onMovementStarted: glide.stop()
        Keys.onUpPressed: root.moveSelection(-1)
        Keys.onDownPressed: root.moveSelection(1)
    }

    function moveSelection(step) {
        const row = root.notes.rowOfNote(root.notes.selectedNoteId) + step;
        if (row < 0 || row >= root.notes.count)
            return;
        const index = root.notes.index(row, 0);
        root.notes.select(root.notes.data(index, NotesListModel.NoteIdRole));
    }

    // A selection made anywhere (a row, the search palette) brings its row into view, after the
    // list first showed: the list glides only as far as the row needs, on the quick curve.
    Connections {
        target: root.store
        function onSelectedNoteIdChanged() {
            const row = root.notes.rowOfNote(root.store.selectedNoteId);
            if (row < 0)
                return;
            const from = list.contentY;
            glide.stop();
            list.positionViewAtIndex(row, ListView.Contain);
            const to = list.contentY;
            if (to === from)
                return;
            list.contentY = from;
            glide.from = from;
            glide.to = to;
            glide.start();
        }
    }

    NumberAnimation {
        id: glide
        objectName: "selectionGlide"
        target: list
        property: "contentY"
        duration: Theme.motion(250)
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.quickEaseCurve
    }
}
