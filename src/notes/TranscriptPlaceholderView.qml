import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// Stands where the transcript of a note will show: its tabs and title above a line saying the
// transcript is not shown yet. Made from the note and its player, as the transcript view is.
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId
    // The note's player from the store's registry.
    required property QtObject player

    Column {
        anchors.fill: parent
        spacing: 0

        NoteTabsBar {
            width: parent.width
            store: root.store
            noteId: root.noteId
        }

        Item {
            width: parent.width
            height: title.height + 28

            NoteTitleField {
                id: title
                x: Math.max(48, (parent.width - 820) / 2 + 48)
                y: 20
                width: Math.min(parent.width - 96, 724)
                store: root.store
                noteId: root.noteId
                maxLines: 2
            }
        }

        Text {
            objectName: "transcriptPlaceholder"
            x: Math.max(48, (parent.width - 820) / 2 + 48)
            text: qsTr("The transcript of this note is not shown yet.")
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 14)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
