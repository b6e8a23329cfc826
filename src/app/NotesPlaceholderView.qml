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

    Text {
        id: heading
        x: 32
        y: 28
        text: qsTr("Notes")
        font: Theme.appFont("Satoshi-Bold", 22)
        color: Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
    }

    Text {
        objectName: "notesState"
        anchors.centerIn: parent
        visible: titles.count === 0
        text: root.store.isLoadingNotes ? qsTr("Loading notes…") : qsTr("No notes yet")
        font: Theme.appFont("Satoshi-Regular", 15)
        color: Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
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

        delegate: HoverButton {
            id: row

            required property string noteId
            required property string title
            required property string dayLabel
            required property string status

            readonly property bool selected: row.noteId === root.store.selectedNoteId

            width: ListView.view.width
            height: 52
            action: () => root.store.requestSelectNote(row.noteId)
            Accessible.name: row.title

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: row.selected ? Theme.dynamicHexColor(0xEAE8E3, 0x2B2B29, 1)
                     : row.hovered ? Theme.dynamicHexColor(0xF4F3F0, 0x212120, 1) : "transparent"
            }
            Text {
                x: 12
                y: 8
                width: parent.width - 24
                text: row.title
                elide: Text.ElideRight
                font: Theme.appFont("Satoshi-Medium", 15)
                color: Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
            }
            Text {
                x: 12
                y: 29
                width: parent.width - 24
                text: row.status === "ready" ? row.dayLabel : row.dayLabel + " · " + row.status
                elide: Text.ElideRight
                font: Theme.appFont("Satoshi-Regular", 12.5)
                color: Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
            }
        }
    }
}
