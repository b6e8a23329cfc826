import QtQuick
import QtQuick.Layouts
import Vesko.Design

// The floating menu of an item's assignee picker: "ASSIGN TO", one row per name the item offers
// (the current assignee marked), and "Unassign" below a divider when the item has an owner.
FloatingSurface {
    id: root

    required property var options
    // The item's trimmed owner; empty without one.
    required property string assignee

    signal chosen(string name)
    signal unassigned

    objectName: "assigneeMenu"
    radius: 12
    padding: 5
    borderColor: Theme.borderTint(0x000000, 0.06)
    shadowLayers: [
        { color: Theme.shadowTint(0x000000, 0.14), radius: 15, x: 0, y: 10 },
        { color: Theme.shadowTint(0x000000, 0.06), radius: 5, x: 0, y: 4 }
    ]
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Assign to")

    ColumnLayout {
        spacing: 1
        width: implicitWidth
        height: implicitHeight

        Text {
            objectName: "assignHeading"
            Layout.topMargin: 6
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 4
            Layout.minimumWidth: 188 - 10 - 16
            text: qsTr("ASSIGN TO")
            textFormat: Text.PlainText
            font: {
                const face = Theme.variableFont("Inter-Regular", 11, 600, 14);
                face.letterSpacing = 0.44;
                return face;
            }
            color: Theme.neutral400
            Accessible.ignored: true
        }

        Repeater {
            model: root.options

            ActionItemsMenuRow {
                required property string modelData

                Layout.fillWidth: true
                title: modelData
                avatarName: modelData
                selected: root.assignee === modelData
                onClicked: root.chosen(modelData)
            }
        }

        Rectangle {
            objectName: "assignDivider"
            visible: root.assignee !== ""
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            implicitHeight: 1
            color: Theme.token("hubHairline")
        }

        ActionItemsMenuRow {
            objectName: "unassignRow"
            visible: root.assignee !== ""
            Layout.fillWidth: true
            title: qsTr("Unassign")
            avatarName: ""
            onClicked: root.unassigned()
        }
    }
}
