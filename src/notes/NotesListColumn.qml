import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// The left column of the Notes tab: the date filter above the notes by day, or one line while the
// first notes are fetched.
Item {
    id: root

    required property WorkspaceStore store

    NotesListModel {
        id: notes
        store: root.store
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    Text {
        objectName: "loadingNotes"
        x: 10 + 8
        y: 12 + 20
        width: root.width - 36
        visible: notes.isLoading
        text: qsTr("Fetching synchronized notes...")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.appFont("Satoshi-Regular", 12.5)
        color: Theme.neutral500
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    DateFilterControl {
        id: filter
        objectName: "dateFilterControl"
        x: 10
        y: 12
        z: 40
        width: root.width - 20
        visible: !notes.isLoading
        store: root.store
    }

    NotesScrollList {
        x: 10
        y: filter.y + filter.height + 12
        width: root.width - 20
        height: root.height - y - 12
        visible: !notes.isLoading
        store: root.store
        notes: notes
    }
}
