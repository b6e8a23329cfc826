import QtQuick
import QtQuick.Controls
import Vesko.Design
import Vesko.Notes
import Vesko.Store
import Vesko.Transcript

// The selected note: its transcript, or its document in a scroll view that goes back to the top
// whenever another note is selected. With no notes, one centred line.
Item {
    id: root

    required property WorkspaceStore store

    NoteDetailColumnModel {
        id: column
        store: root.store

        property string shownId: ""
        onChanged: {
            if (column.noteId !== column.shownId) {
                // Not for the first note shown: only a change of note scrolls.
                if (column.shownId !== "")
                    document.contentY = 0;
                column.shownId = column.noteId;
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    Text {
        objectName: "emptyDetail"
        anchors.centerIn: parent
        visible: !column.hasNote
        text: qsTr("Select a note to read")
        textFormat: Text.PlainText
        font: Theme.appFont("Satoshi-Regular", 15)
        color: Theme.neutral500
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The transcript branch: a fresh view for every note.
    Repeater {
        model: column.hasNote && column.showsTranscript ? [column.noteId] : []

        TranscriptView {
            id: transcript
            required property string modelData
            objectName: "transcriptView"
            anchors.fill: parent
            store: root.store
            noteId: modelData
            player: column.player
            tabsBar: NoteTabsBar {
                store: transcript.store
                noteId: transcript.noteId
            }
            titleField: NoteTitleField {
                store: transcript.store
                noteId: transcript.noteId
                maxLines: 2
            }
        }
    }

    Flickable {
        id: document
        objectName: "noteDocument"

        anchors.fill: parent
        visible: column.hasNote && !column.showsTranscript
        contentWidth: width
        contentHeight: detail.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        NoteDetailView {
            id: detail
            width: document.width
            store: root.store
            noteId: column.noteId
            scrollView: document
        }
    }
}
