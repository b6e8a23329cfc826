import QtQuick
import Vesko.Design
import Vesko.Notes

// The month of the date popover in whole weeks, Monday first.
Column {
    id: root

    required property CalendarMonthModel cells

    signal picked(string key)

    spacing: 0

    Row {
        width: root.width
        spacing: 2
        bottomPadding: 4

        Repeater {
            model: ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
            Text {
                required property string modelData
                width: (root.width - 12) / 7
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                font: Theme.appFont("Satoshi-Bold", 10.5)
                color: Theme.neutral400
                Accessible.ignored: true
            }
        }
    }

    Grid {
        objectName: "calendarDays"
        width: root.width
        columns: 7
        columnSpacing: 2
        rowSpacing: 2

        Repeater {
            model: root.cells
            CalendarDayCell {
                width: (root.width - 12) / 7
                onPicked: key => root.picked(key)
            }
        }
    }
}
