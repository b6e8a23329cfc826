import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Store

// The Notes tab's content: the notes list at a fixed 240 beside the detail column of the selected
// note, on the workspace background.
Item {
    id: root

    required property WorkspaceStore store

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NotesListColumn {
            objectName: "notesListColumn"
            z: 2
            Layout.preferredWidth: 240
            Layout.fillHeight: true
            store: root.store
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Theme.border
            Accessible.ignored: true
        }

        NoteDetailColumn {
            objectName: "noteDetailColumn"
            z: 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            store: root.store
        }
    }
}
