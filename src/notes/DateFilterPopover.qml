import QtQuick
import Vesko.Design
import Vesko.Notes

// The date filter's popover: presets, the range chosen, the month with its calendar, "Reset" and
// "Apply". Every choice takes effect at once; "Apply" only closes it, and Escape leaves it open.
FocusScope {
    id: root

    required property DateFilterModel filter

    signal close

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 24

    QtObject {
        id: priv

        readonly property font captionFont: {
            const face = Theme.appFont("Satoshi-Bold", 9.5);
            face.letterSpacing = 0.38;
            return face;
        }
    }
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Date range")
    Component.onCompleted: root.forceActiveFocus()

    ModalEntrance {
        target: body
        duration: 0.15
        scale: 0.96
        offsetY: -4
    }

    ShadowStack {
        id: body
        width: root.width
        height: root.height
        layers: [
            { color: Theme.shadowTint(0x000000, 0.12), radius: 18, x: 0, y: 16 },
            { color: Theme.shadowTint(0x000000, 0.05), radius: 6, x: 0, y: 4 }
        ]

        Rectangle {
            width: root.width
            height: root.height
            radius: 12
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.border
        }
    }

    Column {
        id: column
        x: 12
        y: 12
        width: 256
        spacing: 0

        Row {
            spacing: 4
            bottomPadding: 10

            Repeater {
                model: [
                    { preset: "all", label: qsTr("All") },
                    { preset: "today", label: qsTr("Today") },
                    { preset: "yesterday", label: qsTr("Yesterday") },
                    { preset: "last7", label: qsTr("7D") },
                    { preset: "last30", label: qsTr("30D") }
                ]
                PresetChip {
                    required property var modelData
                    objectName: "preset_" + modelData.preset
                    caption: modelData.label
                    isActive: root.filter.preset === modelData.preset
                    onPicked: root.filter.applyPreset(modelData.preset)
                }
            }
        }

        // The range chosen.
        Item {
            width: parent.width
            height: range.height + 10

            Rectangle {
                id: range
                width: parent.width
                height: rangeRow.implicitHeight + 12
                radius: 6
                color: Theme.token("rangeFill")
                border.width: 1
                border.color: Theme.borderSoft

                Item {
                    id: rangeRow
                    x: 10
                    y: 6
                    width: parent.width - 20
                    implicitHeight: startColumn.implicitHeight

                    Column {
                        id: startColumn
                        Text {
                            text: qsTr("START")
                            textFormat: Text.PlainText
                            font: priv.captionFont
                            color: Theme.neutral400
                        }
                        Text {
                            objectName: "rangeStart"
                            text: root.filter.rangeStart
                            textFormat: Text.PlainText
                            font: Theme.appFont("Satoshi-Bold", 11.5)
                            color: Theme.ink
                            Accessible.role: Accessible.StaticText
                            Accessible.name: qsTr("Start") + " " + text
                        }
                    }
                    // Between two equal spacers: midway between the two columns.
                    Text {
                        x: startColumn.width + (endColumn.x - startColumn.width - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u2192"
                        textFormat: Text.PlainText
                        font: Theme.appFont("Satoshi-Regular", 12)
                        color: Theme.neutral400
                        Accessible.ignored: true
                    }
                    Column {
                        id: endColumn
                        anchors.right: parent.right
                        Text {
                            text: qsTr("END")
                            textFormat: Text.PlainText
                            font: priv.captionFont
                            color: Theme.neutral400
                        }
                        Text {
                            objectName: "rangeEnd"
                            text: root.filter.rangeEnd
                            textFormat: Text.PlainText
                            font: Theme.appFont("Satoshi-Bold", 11.5)
                            color: Theme.ink
                            Accessible.role: Accessible.StaticText
                            Accessible.name: qsTr("End") + " " + text
                        }
                    }
                }
            }
        }

        // The month.
        Item {
            width: parent.width
            height: 26 + 8

            MonthNavButton {
                iconName: "chevronLeft"
                caption: qsTr("Previous month")
                onPressedOnce: root.filter.shiftMonth(-1)
            }
            Text {
                objectName: "monthTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                y: (26 - height) / 2
                text: root.filter.monthTitle
                textFormat: Text.PlainText
                font: Theme.appFont("Satoshi-Bold", 12.5)
                color: Theme.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MonthNavButton {
                x: parent.width - width
                iconName: "chevronRight"
                caption: qsTr("Next month")
                onPressedOnce: root.filter.shiftMonth(1)
            }
        }

        CalendarGrid {
            width: parent.width
            cells: root.filter.cells
            onPicked: key => root.filter.selectDay(key)
        }

        // Reset and Apply.
        Item {
            width: parent.width
            height: 10 + 1 + 8 + apply.height

            Rectangle {
                y: 10
                width: parent.width
                height: 1
                color: Theme.borderSoft
            }
            HoverButton {
                id: reset
                objectName: "resetFilter"
                y: 19 + (apply.height - height) / 2
                width: resetText.implicitWidth + 12
                height: resetText.implicitHeight + 8
                activeFocusOnTab: true
                onClicked: root.filter.reset()
                Accessible.name: qsTr("Reset")
                Keys.onSpacePressed: root.filter.reset()

                Text {
                    id: resetText
                    anchors.centerIn: parent
                    text: qsTr("Reset")
                    textFormat: Text.PlainText
                    font: Theme.systemFont(11.5, 400)
                    color: reset.hovered ? Theme.ink : Theme.neutral500

                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }
            }
            HoverButton {
                id: apply
                objectName: "applyFilter"
                x: parent.width - width
                y: 19
                width: applyText.implicitWidth + 28
                height: applyText.implicitHeight + 10
                activeFocusOnTab: true
                onClicked: root.close()
                Accessible.name: qsTr("Apply")
                Keys.onSpacePressed: root.close()
                Keys.onReturnPressed: root.close()

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: apply.hovered ? Theme.accentDeep : Theme.accent

                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }
                Text {
                    id: applyText
                    anchors.centerIn: parent
                    text: qsTr("Apply")
                    textFormat: Text.PlainText
                    font: Theme.systemFont(11.5, Theme.fontWeight(600))
                    color: Theme.white
                }
            }
        }
    }
}
