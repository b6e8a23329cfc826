import QtQuick
import Vesko.ActionItems
import Vesko.Design

// The toolbar's assignee filter: the current choice ("Everyone", "You", "Unassigned" or a name,
// with its avatar) and a chevron; a click opens the filter menu under it.
HoverButton {
    id: root

    required property ActionItemsHubModel model

    readonly property string kind: root.model.assigneeFilterKind
    readonly property bool filtered: root.kind !== "all"

    text: root.model.assigneeFilterTitle
    Accessible.description: qsTr("Assignee filter")
    implicitWidth: (root.filtered ? 6 + 20 + 6 : 12) + label.implicitWidth + 6 + 13 + 10
    implicitHeight: 34
    radius: 9
    raised: root.model.isAssigneeMenuOpen
    onClicked: root.model.toggleFilterMenu()

    Rectangle {
        objectName: "filterFace"
        width: root.width
        height: root.height
        radius: 9
        // The resting face is the surface: a white face would hold light text in the dark look.
        color: root.lit ? Theme.surfaceMuted : Theme.surface
        border.width: 1
        border.color: root.lit ? Theme.token("hubControlBorder") : Theme.token("hubHairline")

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    AssigneeAvatar {
        objectName: "filterAvatar"
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: root.filtered
        name: root.kind === "me" ? "You" : root.kind === "person" ? root.model.assigneeFilterName : ""
    }

    Text {
        id: label
        objectName: "filterTitle"
        x: root.filtered ? 6 + 20 + 6 : 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.model.assigneeFilterTitle
        textFormat: Text.PlainText
        maximumLineCount: 1
        font: Theme.variableFont("Inter-Regular", 13, 500, 14)
        color: root.filtered || root.lit ? Theme.neutral900 : Theme.neutral700

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    VeskoIcon {
        x: label.x + label.width + 6
        anchors.verticalCenter: parent.verticalCenter
        width: 13
        height: 13
        name: "chevronDown"
        size: 13
        lineWidth: 2
        roundCaps: true
        color: Theme.neutral400
    }

    FloatingMenuModifier {
        id: menuModifier
        objectName: "filterMenuModifier"
        alignment: Qt.AlignBottom | Qt.AlignRight
        anchor: Qt.point(1, 0)
        offset: Qt.size(0, 6)
        closesOnEscape: true
        onDismissed: root.model.isAssigneeMenuOpen = false
        menu: Component {
            AssigneeFilterMenu {
                model: root.model
            }
        }
    }

    Binding {
        target: menuModifier
        property: "isPresented"
        value: root.model.isAssigneeMenuOpen
    }
}
