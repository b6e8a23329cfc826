import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Design

// The floating menu of a plan card's picker: section headers ("Channels", "People") and one row
// per choice, a check on the chosen one; it scrolls past 320 pt.
FloatingSurface {
    id: root

    required property ActPlanOptionModel options
    required property ActPlanPalette colors

    signal chosen(string tag)

    objectName: "planMenu"
    radius: 12
    padding: 5
    Accessible.role: Accessible.PopupMenu

    ListView {
        id: list
        objectName: "planMenuList"
        width: 240
        height: Math.min(contentHeight, 320)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.options
        reuseItems: true
        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }
        Component.onCompleted: {
            for (let row = 0; row < root.options.count; ++row) {
                if (root.options.data(root.options.index(row, 0), ActPlanOptionModel.SelectedRole)) {
                    list.positionViewAtIndex(row, ListView.Contain);
                    break;
                }
            }
        }

        delegate: ActPlanMenuRow {
            width: list.width
            colors: root.colors
            onChosen: tag => root.chosen(tag)
        }
    }
}
