import QtQuick
import Vesko.Design

// The two tabs of the modal on a rounded grey bar, sharing its width equally.
Item {
    id: root
    objectName: "createNoteTabs"

    // The selected tab's raw value: "importAudio" or "recordAudio".
    required property string selection

    signal select(string tab)

    implicitWidth: 300
    implicitHeight: row.implicitHeight + 8
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Create Note tabs"

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.token("gray100")
    }

    Row {
        id: row
        x: 4
        y: 4
        width: root.width - 8
        spacing: 8

        CreateNoteTabButton {
            objectName: "tab_importAudio"
            width: (row.width - row.spacing) / 2
            title: "Import Audio"
            isSelected: root.selection !== "recordAudio"
            onClicked: root.select("importAudio")
        }

        CreateNoteTabButton {
            objectName: "tab_recordAudio"
            width: (row.width - row.spacing) / 2
            title: "Record Audio"
            isSelected: root.selection === "recordAudio"
            onClicked: root.select("recordAudio")
        }
    }
}
