import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask
import Vesko.Design

// One filter of the Ask tab: its icon (a line icon, or "#" when `glyph` is empty and `mark` is
// set), the label cut to 18 characters, and a chevron. Highlighted while its filter differs from
// the default. The dropdown hangs from it (declare a FloatingMenuModifier inside).
HoverButton {
    id: root

    required property string label
    required property string tooltip
    required property bool isActive
    required property bool compact
    property string glyph
    property string mark
    default property alias extras: extrasBox.data

    readonly property string displayLabel: AskScreens.shortened(root.label, 18)

    width: row.implicitWidth + 2 * (root.compact ? 9 : 12)
    height: row.implicitHeight + 2 * (root.compact ? 5 : 6)
    radius: root.compact ? 7 : 8
    Accessible.name: root.displayLabel
    Accessible.description: root.tooltip

    HelpTip {
        helpText: root.tooltip
        shown: root.hovered
    }
    Rectangle {
        width: root.width
        height: root.height
        radius: root.radius
        color: root.lit || root.isActive ? Theme.neutral100 : "transparent"
        border.width: root.isActive ? 1 : 0
        border.color: Theme.neutral200

        Row {
            id: row
            anchors.centerIn: parent
            spacing: root.compact ? 5 : 6

            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.glyph !== ""
                width: 14
                height: 14
                name: root.glyph
                size: 14
                lineWidth: 2
                roundCaps: true
                color: Theme.neutral500
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.mark !== ""
                text: root.mark
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", 13, 600, 14)
                color: Theme.neutral500
                Accessible.ignored: true
            }
            Text {
                objectName: "chipLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.displayLabel
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", root.compact ? 12 : 13, root.isActive ? 500 : 450, 14)
                color: root.lit || root.isActive ? Theme.neutral900 : Theme.neutral600
                Accessible.ignored: true
            }
            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                name: "chevronDown"
                size: 11
                lineWidth: 2
                roundCaps: true
                color: Theme.neutral400
            }
        }
    }
    Item {
        id: extrasBox
        anchors.fill: parent
    }
}
