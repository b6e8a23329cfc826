import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Design

// A menu picker of a draft: its current choice and a chevron; a click fills the card's menu with
// this picker's options and shows it under the button.
HoverButton {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors
    // "slack", "target", "owner", "priority" or "duration".
    required property string picker
    property int task: -1
    required property string current
    required property string accessibleName
    property bool open: false
    readonly property Item menu: popup.contentItem ? popup.contentItem.item : null

    text: root.current
    Accessible.name: root.accessibleName
    Accessible.description: root.current
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: 6
    opacity: root.enabled ? 1 : 0.55
    onClicked: {
        root.card.openMenu(root.picker, root.task);
        root.open = true;
        popup.open();
    }

    Rectangle {
        width: root.width
        height: root.height
        radius: 6
        color: root.lit || root.open ? root.colors.hoverFill : root.colors.clear
        Behavior on color { ActEase {} }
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
            text: root.current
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

    // A popup in the window's overlay: the pickers sit deep in the card, and a menu raised among
    // its siblings would still be covered by the rows below.
    Popup {
        id: popup
        objectName: "pickerMenu"
        y: root.height + 4
        padding: 0
        background: null
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: root.open = false
        // Made while open only: a card has a picker per task and field, and a directory can
        // hold a thousand people.
        contentItem: Loader {
            active: popup.visible
            sourceComponent: ActPlanMenu {
                options: root.card.menu
                colors: root.colors
                onChosen: tag => {
                    popup.close();
                    root.card.chooseMenuOption(tag);
                }
            }
        }
    }
}
