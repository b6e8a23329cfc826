import QtQuick
import Vesko.Design

// The header of one day of the notes list: its label in capitals and its number of notes.
Item {
    id: root

    required property string title
    required property int count
    // The room above the header beyond the list's row spacing: what sets a day apart from the
    // one above it (12 between days, of which the row spacing gives 6); none for the first day.
    property real gap: 6

    // The header's own padding of 4 above and below, then 4 between it and the day's notes.
    implicitHeight: root.gap + 4 + Math.max(label.implicitHeight, pill.height) + 4 + 4
    height: implicitHeight
    Accessible.role: Accessible.Heading
    Accessible.name: root.title + ", " + root.count

    Text {
        id: label
        objectName: "dayTitle"
        x: 6
        y: root.gap + 4
        width: root.width - 12 - pill.width - 4
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.appFont("Satoshi-Bold", 11).family
        font.pointSize: Theme.appFont("Satoshi-Bold", 11).pointSize
        font.weight: Theme.appFont("Satoshi-Bold", 11).weight
        font.letterSpacing: 0.44
        color: Theme.inkStoneMuted
    }

    Rectangle {
        id: pill
        x: root.width - 6 - width
        y: label.y + (label.implicitHeight - height) / 2
        width: countText.implicitWidth + 10
        height: countText.implicitHeight + 2
        radius: 8
        color: Theme.borderTint(0x000000, 0.04)

        Text {
            id: countText
            objectName: "dayCount"
            anchors.centerIn: parent
            text: String(root.count)
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Bold", 10)
            color: Theme.token("notesCountPill")
        }
    }
}
