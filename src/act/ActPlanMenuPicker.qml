import QtQuick
import Vesko.Act
import Vesko.Design

// A menu picker of a draft: its current choice and a chevron; a click fills the card's menu with
// this picker's options and floats it under the button.
HoverButton {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors
    // "slack", "target", "owner", "priority" or "duration".
    required property string picker
    property int task: -1
    required property string label
    required property string accessibleName
    property bool open: false

    text: root.label
    Accessible.name: root.accessibleName
    Accessible.description: root.label
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: 6
    opacity: root.enabled ? 1 : 0.55
    onClicked: {
        root.card.openMenu(root.picker, root.task);
        root.open = true;
    }

    Rectangle {
        width: root.width
        height: root.height
        radius: 6
        color: root.lit || root.open ? root.colors.hoverFill : root.colors.clear
        border.width: 1
        border.color: root.colors.border
    }

    Row {
        id: row
        x: 8
        height: root.height
        spacing: 4

        VeskoText {
            objectName: "pickerLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 260)
            text: root.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
            color: root.colors.valueInk
            Accessible.ignored: true
        }

        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevronDown"
            size: 11
            lineWidth: 2
            roundCaps: true
            color: root.colors.secondaryText
        }
    }

    FloatingMenuModifier {
        objectName: "pickerMenu"
        isPresented: root.open
        alignment: Qt.AlignBottom | Qt.AlignLeft
        anchor: Qt.point(0, 0)
        offset: Qt.size(0, 4)
        onDismissed: root.open = false
        menu: Component {
            ActPlanMenu {
                options: root.card.menu
                colors: root.colors
                onChosen: tag => {
                    root.open = false;
                    root.card.chooseMenuOption(tag);
                }
            }
        }
    }
}
