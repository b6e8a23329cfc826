import QtQuick
import Vesko.Act
import Vesko.Design

// The top of a plan card: the eyebrow, the plan's title and the notes it drew on, each a chip
// that opens its note.
Column {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors

    spacing: 3

    VeskoText {
        objectName: "eyebrow"
        text: qsTr("Vesko\u2019s plan")
        font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
        color: root.colors.secondaryText
    }

    VeskoText {
        objectName: "planTitle"
        width: root.width
        text: root.card.title
        wrapMode: Text.Wrap
        font: {
            const face = Theme.variableFont("Inter-Regular", 15.5, 600, 15.5);
            face.letterSpacing = -0.155;
            return face;
        }
        color: root.colors.valueInk
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Item {
        visible: root.card.sources.length > 0
        width: root.width
        height: visible ? sources.implicitHeight + 6 : 0

        ActFlowLayout {
            id: sources
            objectName: "sources"
            y: 6
            maxWidth: root.width
            spacing: 6

            Item {
                implicitWidth: from.implicitWidth
                implicitHeight: 24

                VeskoText {
                    id: from
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("From")
                    font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
                    color: root.colors.secondaryText
                }
            }

            Repeater {
                model: root.card.sources

                ActPlanSourceChip {
                    required property var modelData
                    title: modelData.title
                    dateText: modelData.dateText
                    colors: root.colors
                    Accessible.name: modelData.accessibleName
                    onClicked: root.card.openNote(modelData.noteId)
                }
            }
        }
    }
}
