import QtQuick
import Vesko.Design
import Vesko.Notes

// One result of the search palette: an icon tile, the title and a snippet with the query's
// occurrences marked, then the first tag, the date and the Return keycap on the selected row.
Item {
    id: root

    required property string noteId
    required property string title
    required property var titleRanges
    required property string snippet
    required property var snippetRanges
    required property string tag
    required property string dateText
    required property bool isSelected
    required property int index

    signal hovered(int index)
    signal activated(string noteId)

    implicitHeight: 52
    height: implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: root.title
    Accessible.description: root.snippet
    Accessible.selectable: true
    Accessible.selected: root.isSelected
    Accessible.onPressAction: root.activated(root.noteId)

    // 1 on the selected row, 0 elsewhere: everything the selection changes eases in and out
    // over 0.12 s.
    property real selectionLevel: root.isSelected ? 1 : 0

    Behavior on selectionLevel {
        NumberAnimation {
            duration: Theme.motion(120)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOutCurve
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.alpha(Theme.neutral100, root.selectionLevel)
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: root.hovered(root.index)
        onClicked: root.activated(root.noteId)
    }

    Rectangle {
        id: tile
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
        radius: 6
        color: Qt.tint(Theme.borderSoft, Qt.alpha(Theme.fillSelected, root.selectionLevel))

        VeskoIcon {
            anchors.centerIn: parent
            name: "notesBars"
            size: 15
            lineWidth: 2
            roundCaps: true
            color: Qt.tint(Theme.neutral600, Qt.alpha(Theme.neutral900, root.selectionLevel))
            Accessible.ignored: true
        }
    }

    Column {
        id: textColumn
        x: tile.x + tile.width + 12
        anchors.verticalCenter: parent.verticalCenter
        width: trailing.x - 12 - x
        spacing: 2

        HighlightedLabel {
            objectName: "resultTitle"
            width: parent.width
            height: implicitHeight
            text: root.title
            ranges: root.titleRanges
            font: Theme.systemFont(13.5, Theme.fontWeight(600))
            color: Theme.ink
            highlightColor: Theme.borderTint(0x000000, 0.08)
            highlightTextColor: Theme.ink
            highlightWeight: Font.DemiBold
        }
        HighlightedLabel {
            objectName: "resultSnippet"
            width: parent.width
            height: implicitHeight
            text: root.snippet
            ranges: root.snippetRanges
            font: Theme.systemFont(12, 400)
            color: Theme.neutral500
            highlightColor: Theme.borderTint(0x000000, 0.08)
            highlightTextColor: Theme.ink
            highlightWeight: Font.DemiBold
        }
    }

    Row {
        id: trailing
        x: root.width - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.tag !== ""
            width: tagText.implicitWidth + 12
            height: tagText.implicitHeight + 2
            radius: 4
            color: Theme.neutral200

            Text {
                id: tagText
                objectName: "resultTag"
                anchors.centerIn: parent
                text: root.tag
                textFormat: Text.PlainText
                font: Theme.systemFont(11, Theme.fontWeight(500))
                color: Theme.neutral500
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.dateText !== ""
            text: root.dateText
            textFormat: Text.PlainText
            font: Theme.systemFont(11, 400)
            color: Theme.neutral400
        }
        PlainKeycap {
            anchors.verticalCenter: parent.verticalCenter
            opacity: root.selectionLevel
            text: "\u21b5"
            font: Theme.monospacedFont(11, Theme.fontWeight(600))
            foreground: Theme.neutral500
            background: Theme.surface
            border: Theme.neutral300
            horizontalPadding: 5
            verticalPadding: 2
            Accessible.ignored: true
        }
    }
}
