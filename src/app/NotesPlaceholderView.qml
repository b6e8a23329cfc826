pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vesko.App
import Vesko.Design
import Vesko.Store

// The Notes tab until the notes reader arrives: the account's notes as plain rows, newest first,
// with a line for the empty and loading states.
Item {
    id: root

    required property WorkspaceStore store

    NoteTitlesModel {
        id: titles
        store: root.store
    }

    VeskoText {
        id: heading
        objectName: "notesHeading"
        x: 32
        y: 28
        text: qsTr("Notes")
        textStyle: VeskoText.PageTitle
        Accessible.role: Accessible.Heading
    }

    VeskoText {
        objectName: "notesState"
        anchors.centerIn: parent
        visible: titles.count === 0
        text: root.store.isLoadingNotes ? qsTr("Loading notes…") : qsTr("No notes yet")
        textStyle: VeskoText.EmptyState
    }

    ListView {
        id: list
        objectName: "notesList"

        anchors.top: heading.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        clip: true
        spacing: 2
        model: titles
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Notes")

        delegate: NoteTitleRow {
            width: ListView.view.width
            onClicked: root.store.requestSelectNote(noteId)
        }
    }
}
