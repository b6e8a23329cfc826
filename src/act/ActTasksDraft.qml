import QtQuick
import Vesko.Act
import Vesko.Design

// The tasks of a tasks plan: where they go ("In"), one row per task, and the GitHub note.
Column {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors

    spacing: 0

    ActDraftField {
        objectName: "targetRow"
        width: root.width
        label: qsTr("In")
        colors: root.colors

        ActPlanMenuPicker {
            objectName: "targetPicker"
            visible: root.card.tasks.targetPicks
            card: root.card
            colors: root.colors
            picker: "target"
            current: root.card.tasks.targetPickerLabel
            accessibleName: root.card.tasks.targetPickerTitle
        }

        Row {
            visible: !root.card.tasks.targetPicks

            VeskoText {
                objectName: "targetLine"
                text: root.card.tasks.targetLine
                font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
                color: root.colors.valueInk
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            VeskoText {
                objectName: "targetLoadFailed"
                visible: root.card.tasks.targetLoadFailed
                text: qsTr(" \u00B7 couldn\u2019t load the list")
                font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
                color: root.colors.secondaryText
            }
        }
    }

    Repeater {
        objectName: "taskRows"
        model: root.card.tasks.rows

        ActPlanTaskRow {
            width: root.width
            card: root.card
            colors: root.colors
        }
    }

    VeskoText {
        objectName: "githubNote"
        visible: root.card.tasks.githubNote
        width: root.width
        topPadding: 6
        text: qsTr("GitHub has no due date or priority field, so Vesko adds them to the description.")
        wrapMode: Text.Wrap
        font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
        color: root.colors.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
