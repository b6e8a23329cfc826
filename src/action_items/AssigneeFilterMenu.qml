import QtQuick
import QtQuick.Layouts
import Vesko.ActionItems
import Vesko.Design

// The floating menu of the hub's assignee filter: everyone, the user, each other person who owns
// an item, and nobody. The current choice is marked; choosing a row sets the filter and closes
// the menu.
FloatingSurface {
    id: root

    required property ActionItemsHubModel model

    objectName: "assigneeFilterMenu"
    radius: 12
    padding: 5
    borderColor: Theme.borderTint(0x000000, 0.06)
    shadowLayers: [
        { color: Theme.shadowTint(0x000000, 0.14), radius: 15, x: 0, y: 10 },
        { color: Theme.shadowTint(0x000000, 0.06), radius: 5, x: 0, y: 4 }
    ]
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Assignee")

    ColumnLayout {
        spacing: 1
        width: Math.max(implicitWidth, 188 - 10)
        height: implicitHeight

        ActionItemsMenuRow {
            Layout.fillWidth: true
            Layout.minimumWidth: 188 - 10
            title: qsTr("Everyone")
            showsAvatar: false
            selected: root.model.assigneeFilterKind === "all"
            onClicked: root.model.selectFilter("all")
        }

        ActionItemsMenuRow {
            Layout.fillWidth: true
            title: qsTr("You")
            avatarName: "You"
            selected: root.model.assigneeFilterKind === "me"
            onClicked: root.model.selectFilter("me")
        }

        Repeater {
            model: root.model.otherAssignees

            ActionItemsMenuRow {
                required property string modelData

                Layout.fillWidth: true
                title: modelData
                avatarName: modelData
                selected: root.model.assigneeFilterKind === "person"
                          && root.model.assigneeFilterName === modelData
                onClicked: root.model.selectFilter("person", modelData)
            }
        }

        ActionItemsMenuRow {
            Layout.fillWidth: true
            title: qsTr("Unassigned")
            avatarName: ""
            selected: root.model.assigneeFilterKind === "unassigned"
            onClicked: root.model.selectFilter("unassigned")
        }
    }
}
