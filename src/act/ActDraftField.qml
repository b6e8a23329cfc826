import QtQuick
import Vesko.Act
import Vesko.Design

// A labelled row of a draft ("To", "Subject", "In", "When" …): the label in a 52 pt column, the
// value beside it, and a hairline under the row.
Item {
    id: root

    required property string label
    required property ActPlanPalette colors
    default property alias value: valueBox.data

    implicitHeight: Math.max(labelText.implicitHeight, valueBox.childrenRect.height) + 16

    VeskoText {
        id: labelText
        objectName: "fieldLabel"
        y: 8
        width: 52
        text: root.label
        font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
        color: root.colors.secondaryText
        Accessible.ignored: true
    }

    Item {
        id: valueBox
        x: 62
        y: 8
        width: root.width - 62
        height: childrenRect.height
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width
        height: 1
        color: root.colors.border
    }
}
