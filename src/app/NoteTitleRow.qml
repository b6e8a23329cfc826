import QtQuick
import Vesko.Design

// One note of the Notes tab: its title over its day (and its status while it is not ready),
// highlighted while it is the selected note. A row of the note titles model.
HoverButton {
    id: root

    required property string noteId
    required property string title
    required property string subtitle
    required property bool selected

    height: 52
    radius: 8
    Accessible.name: root.title
    Accessible.description: root.subtitle
    Accessible.selected: root.selected

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.selected ? Theme.rowSelected : root.lit ? Theme.rowHover : "transparent"
    }
    VeskoText {
        objectName: "rowTitle"
        x: 12
        y: 8
        width: parent.width - 24
        text: root.title
        textStyle: VeskoText.RowTitle
        elide: Text.ElideRight
        Accessible.ignored: true
    }
    VeskoText {
        objectName: "rowSubtitle"
        x: 12
        y: 29
        width: parent.width - 24
        text: root.subtitle
        textStyle: VeskoText.RowDetail
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
