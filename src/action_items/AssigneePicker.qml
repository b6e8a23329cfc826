import QtQuick
import Vesko.ActionItems
import Vesko.Design

// The assignee chip at the end of a row: the owner's avatar and name ("Assign" when nobody owns
// the item). A click opens the floating menu under it, from which the owner is changed through
// the hub model. Invisible until the row is hovered, unless it carries an owner or its menu.
HoverButton {
    id: root

    required property ActionItemsHubModel model
    required property var store
    required property string itemKey
    required property string itemText
    // The trimmed owner; empty without one.
    required property string assignee
    required property var options
    property bool rowHovered: false

    readonly property bool open: root.model.openAssigneeMenu === root.itemKey
    readonly property bool assigned: root.assignee !== ""

    text: root.assigned ? root.assignee : qsTr("Assign")
    implicitWidth: Math.min(150, 3 + 20 + 7 + label.implicitWidth + 8)
    implicitHeight: 26
    radius: 13
    opacity: root.assigned || root.open || root.rowHovered ? 1 : 0
    raised: root.open
    Accessible.description: root.itemText

    Rectangle {
        objectName: "chipFill"
        width: root.width
        height: root.height
        radius: height / 2
        color: Theme.borderTint(0x000000, 0.05)
        opacity: root.lit || root.open ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    AssigneeAvatar {
        objectName: "chipAvatar"
        x: 3
        y: 3
        name: root.assignee
    }

    Text {
        id: label
        objectName: "chipLabel"
        x: 3 + 20 + 7
        width: Math.min(implicitWidth, 150 - x - 8)
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
        color: !root.assigned ? Theme.neutral400
             : root.lit || root.open ? Theme.neutral900 : Theme.neutral700

        Behavior on color {
            ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    HubTooltip {
        helpText: root.assigned ? qsTr("Assigned to %1").arg(root.assignee) : qsTr("Assign")
        shown: root.hovered && !root.open
    }

    onClicked: root.model.toggleItemMenu(root.itemKey)

    FloatingMenuModifier {
        id: menuModifier
        objectName: "assigneeMenuModifier"
        alignment: Qt.AlignBottom | Qt.AlignRight
        anchor: Qt.point(1, 0)
        offset: Qt.size(0, 6)
        closesOnEscape: true
        onDismissed: root.model.closeItemMenu(root.itemKey)
        menu: Component {
            AssigneeMenu {
                options: root.options
                assignee: root.assignee
                onChosen: name => root.model.assignItem(root.itemKey, name, root.store)
                onUnassigned: root.model.unassignItem(root.itemKey, root.store)
            }
        }
    }

    // The model says which menu is open; a click outside or Escape closes it through the model.
    Binding {
        target: menuModifier
        property: "isPresented"
        value: root.open
    }
}
