import QtQuick
import Vesko.Design
import Vesko.Notes

// One note of the list: its title and, below it, its time and length or its processing state. A
// note without a known length shows its time alone, where it always stands.
HoverButton {
    id: root

    required property string noteId
    required property string title
    required property int statusKind
    required property string statusText
    required property string durationText
    required property bool isSelected

    signal activated(string noteId)

    implicitHeight: 12 + 17.5 + 5 + 18.4 + 12
    height: implicitHeight
    activeFocusOnTab: false
    onClicked: root.activated(root.noteId)
    Accessible.name: root.title
    Accessible.description: statusLine.text
    Accessible.selectable: true
    Accessible.selected: root.isSelected

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.isSelected ? Theme.listSelected
             : root.hovered ? Theme.borderTint(0x000000, 0.035) : Theme.token("clear")

        Behavior on color {
            ColorAnimation {
                duration: Theme.motion(150)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    Text {
        objectName: "rowTitle"
        x: 14
        y: 12
        width: root.width - 28
        height: 17.5
        verticalAlignment: Text.AlignVCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.appFont("Satoshi-Bold", 13.5)
        color: Theme.ink
    }

    Row {
        x: 14
        y: 12 + 17.5 + 5
        width: root.width - 28
        height: 18.4
        spacing: 6

        Text {
            id: statusLine
            objectName: "rowStatus"
            anchors.verticalCenter: parent.verticalCenter
            text: root.statusText
            textFormat: Text.PlainText
            font: root.statusKind === NotesListModel.Uploading || root.statusKind === NotesListModel.Generating
                  ? Theme.appFont("Satoshi-Medium", 11) : Theme.appFont("Satoshi-Regular", 11.5)
            color: root.statusKind === NotesListModel.Failed ? Theme.dangerBright
                 : root.statusKind === NotesListModel.Timed ? Theme.neutral500 : Theme.indigo
        }
        Text {
            objectName: "rowSeparator"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.statusKind === NotesListModel.Timed && root.durationText !== ""
            text: "|"
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 11.5)
            color: Theme.inkStoneGhost
            Accessible.ignored: true
        }
        Text {
            objectName: "rowDuration"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.statusKind === NotesListModel.Timed && root.durationText !== ""
            text: root.durationText
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 11.5)
            color: Theme.neutral500
        }
    }
}
