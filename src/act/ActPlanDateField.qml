import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Design
import Vesko.Notes

// A date field: the day, and on click the month grid of the notes calendar under it. Picking a
// day hands it on and closes the grid.
HoverButton {
    id: root

    required property ActPlanPalette colors
    // "YYYY-MM-DD"
    required property string day
    required property string accessibleName
    property bool open: false
    readonly property Item popover: popup.contentItem ? popup.contentItem.item : null

    signal picked(int year, int month, int day)

    text: picker.dayLabel
    Accessible.name: root.accessibleName
    Accessible.description: picker.dayLabel
    implicitWidth: label.implicitWidth + 16
    implicitHeight: 24
    radius: 6
    onClicked: {
        picker.showDayMonth();
        root.open = true;
        popup.open();
    }

    ActPlanDatePicker {
        id: picker
        day: root.day
        onPicked: (year, month, day) => {
            popup.close();
            root.picked(year, month, day);
        }
    }

    Rectangle {
        width: root.width
        height: root.height
        radius: 6
        color: root.lit || root.open ? root.colors.hoverFill : root.colors.surface
        Behavior on color { ActEase {} }
        border.width: 1
        border.color: root.colors.border
    }

    VeskoText {
        id: label
        objectName: "dateLabel"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        text: picker.dayLabel
        font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
        color: root.colors.valueInk
        Accessible.ignored: true
    }

    Popup {
        id: popup
        objectName: "dateMenu"
        y: root.height + 4
        padding: 0
        background: null
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: root.open = false
        // Made while open only: a tasks card has a date field per task.
        contentItem: Loader {
            active: popup.visible
            sourceComponent: FloatingSurface {
                objectName: "datePopover"
                radius: 12
                padding: 10
                Accessible.role: Accessible.Dialog
                Accessible.name: root.accessibleName

                Column {
                    width: 224
                    spacing: 6

                    Item {
                        width: parent.width
                        height: 24

                        MonthNavButton {
                            objectName: "previousMonth"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "chevronLeft"
                            caption: qsTr("Previous month")
                            onPressedOnce: picker.shiftMonth(-1)
                        }

                        VeskoText {
                            anchors.centerIn: parent
                            text: picker.monthTitle
                            font: Theme.variableFont("Inter-Regular", 13, 600, 14)
                            color: root.colors.valueInk
                        }

                        MonthNavButton {
                            objectName: "nextMonth"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "chevronRight"
                            caption: qsTr("Next month")
                            onPressedOnce: picker.shiftMonth(1)
                        }
                    }

                    CalendarGrid {
                        objectName: "dateGrid"
                        width: parent.width
                        cells: picker.cells
                        onPicked: key => picker.pick(key)
                    }
                }
            }
        }
    }
}
