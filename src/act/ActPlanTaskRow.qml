import QtQuick
import Vesko.Act
import Vesko.Design

// One task of a tasks draft. Read-only: its title, owner, due date, priority and description.
// Editing: its title and description fields, the owner, due-date and priority controls, and a
// remove button while more than one task remains. Each control writes the card's draft for this
// row's current position.
Item {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors
    required property int index
    required property int number
    required property bool isLast
    required property string title
    required property string description
    required property string ownerLabel
    required property bool ownerFlagged
    required property string dueLabel
    required property bool hasDueDate
    required property string dueDay
    required property string priorityTag
    required property string priorityLabel

    readonly property bool editing: root.card.editing && root.card.state === "pending"

    implicitHeight: body.implicitHeight + 20

    Column {
        id: body
        y: 10
        width: root.width
        spacing: 6

        Item {
            width: body.width
            height: root.editing ? Math.max(titleField.implicitHeight, 22) : titleText.implicitHeight

            VeskoText {
                id: titleText
                objectName: "taskTitle"
                visible: !root.editing
                width: parent.width
                text: root.title
                wrapMode: Text.Wrap
                font: Theme.variableFont("Inter-Regular", 14, 600, 14)
                color: root.colors.valueInk
            }

            ActPlanTextField {
                id: titleField
                objectName: "taskTitleField"
                visible: root.editing
                width: parent.width - (remove.visible ? remove.width + 8 : 0)
                colors: root.colors
                fontSize: 14
                fontWeight: 600
                text: root.title
                Accessible.name: qsTr("Task %1 title").arg(root.number)
                onTextEdited: root.card.tasks.setTitle(root.index, text)
            }

            HoverButton {
                id: remove
                objectName: "removeTask"
                visible: root.editing && root.card.tasks.canRemove
                anchors.right: parent.right
                width: 22
                height: 22
                radius: 6
                text: qsTr("Remove")
                tooltipTitle: qsTr("Remove")
                Accessible.name: qsTr("Remove %1").arg(root.title)
                onClicked: root.card.tasks.remove(root.index)

                Rectangle {
                    width: 22
                    height: 22
                    radius: 6
                    color: remove.lit ? root.colors.hoverFill : root.colors.clear
                    Behavior on color { ActEase {} }
                }

                VeskoIcon {
                    anchors.centerIn: parent
                    name: "luX"
                    size: 13
                    lineWidth: 2
                    roundCaps: true
                    color: remove.lit ? root.colors.valueInk : root.colors.secondaryText
                    Behavior on color { ActEase {} }
                }
            }
        }

        // Read-only: owner, due date and priority, then the description.
        ActFlowLayout {
            objectName: "taskMeta"
            visible: !root.editing
            maxWidth: body.width
            spacing: 10

            Row {
                spacing: 4

                VeskoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "userRound"
                    size: 11
                    lineWidth: 2
                    roundCaps: true
                    color: ownerText.color
                }

                VeskoText {
                    id: ownerText
                    objectName: "taskOwner"
                    text: root.ownerLabel
                    font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
                    color: root.ownerFlagged ? root.colors.warningText : root.colors.secondaryText
                }
            }

            VeskoText {
                objectName: "taskDue"
                visible: root.dueLabel !== ""
                text: root.dueLabel
                font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
                color: root.colors.secondaryText
            }

            VeskoText {
                objectName: "taskPriority"
                visible: root.priorityLabel !== ""
                text: root.priorityLabel
                font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
                color: root.colors.secondaryText
            }
        }

        ActPlanSelectableText {
            objectName: "taskDescription"
            visible: !root.editing && root.description !== ""
            width: body.width
            colors: root.colors
            plainText: root.description
            lineSpacing: 3.25
            color: root.colors.secondaryText
            font: Theme.variableFont("Inter-Regular", 13, 400, 14)
        }

        // Editing: owner, due date and priority controls, then the description editor.
        ActFlowLayout {
            objectName: "taskControls"
            visible: root.editing
            maxWidth: body.width
            spacing: 8

            ActPlanMenuPicker {
                objectName: "ownerPicker"
                enabled: root.card.tasks.ownerPickable
                card: root.card
                colors: root.colors
                picker: "owner"
                task: root.index
                current: root.ownerLabel
                accessibleName: qsTr("Owner")
            }

            Row {
                visible: root.hasDueDate
                spacing: 2

                ActPlanDateField {
                    objectName: "dueDateField"
                    colors: root.colors
                    day: root.dueDay
                    accessibleName: qsTr("Due date")
                    onPicked: (year, month, day) => root.card.tasks.setDueDay(root.index, year, month, day)
                }

                HoverButton {
                    id: clearDue
                    objectName: "removeDueDate"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    text: qsTr("Remove due date")
                    tooltipTitle: qsTr("No due date")
                    onClicked: root.card.tasks.clearDueDate(root.index)

                    VeskoIcon {
                        anchors.centerIn: parent
                        name: "luX"
                        size: 11
                        lineWidth: 2
                        roundCaps: true
                        color: clearDue.lit ? root.colors.valueInk : root.colors.secondaryText
                        Behavior on color { ActEase {} }
                    }
                }
            }

            HoverButton {
                id: addDue
                objectName: "addDueDate"
                visible: !root.hasDueDate
                text: qsTr("Add due date")
                implicitWidth: addDueRow.implicitWidth + 16
                implicitHeight: 22
                radius: 6
                onClicked: root.card.tasks.addDueDate(root.index)

                Rectangle {
                    width: addDue.width
                    height: addDue.height
                    radius: 6
                    color: addDue.lit ? root.colors.hoverFill : root.colors.clear
                    Behavior on color { ActEase {} }
                }

                Row {
                    id: addDueRow
                    x: 8
                    height: addDue.height
                    spacing: 4

                    VeskoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "luCalendar"
                        size: 12
                        lineWidth: 2
                        roundCaps: true
                        color: addDue.lit ? root.colors.valueInk : root.colors.secondaryText
                        Behavior on color { ActEase {} }
                    }

                    VeskoText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: addDue.text
                        font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
                        color: addDue.lit ? root.colors.valueInk : root.colors.secondaryText
                        Behavior on color { ActEase {} }
                        Accessible.ignored: true
                    }
                }
            }

            ActPlanMenuPicker {
                objectName: "priorityPicker"
                card: root.card
                colors: root.colors
                picker: "priority"
                task: root.index
                current: root.priorityLabel !== "" ? root.priorityLabel : qsTr("No priority")
                accessibleName: qsTr("Priority")
            }
        }

        ActPlanTextEditor {
            objectName: "taskDescriptionEditor"
            visible: root.editing
            width: body.width
            colors: root.colors
            minimumHeight: 44
            maximumHeight: 140
            fontSize: 13.5
            textVerticalPadding: 6
            accessibleName: qsTr("Task %1 description").arg(root.number)
            text: root.description
            onEdited: text => {
                if (root.editing)
                    root.card.tasks.setDescription(root.index, text);
            }
        }
    }

    Rectangle {
        visible: !root.isLast
        anchors.bottom: parent.bottom
        width: root.width
        height: 1
        color: root.colors.border
    }
}
