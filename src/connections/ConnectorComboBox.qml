import QtQuick
import QtQuick.Controls
import Vesko.Design

// A compact menu picker of the tool cards. Entries are names from the service, so they are drawn
// as plain text, in the closed box and in the menu alike.
ComboBox {
    id: root

    property real maximumWidth: 220

    implicitWidth: Math.min(root.maximumWidth, implicitContentWidth + leftPadding + rightPadding + 28)
    implicitHeight: 24
    leftPadding: 8
    rightPadding: 24
    font: Theme.systemFont(12.5, Theme.fontWeight(400))
    opacity: root.enabled ? 1 : 0.5

    contentItem: Text {
        text: root.displayText
        textFormat: Text.PlainText
        font: root.font
        color: Theme.neutral900
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    indicator: VeskoIcon {
        x: root.width - width - 8
        y: (root.height - height) / 2
        name: "chevronDown"
        size: 11
        lineWidth: 2
        roundCaps: true
        color: Theme.neutral500
    }

    background: Rectangle {
        radius: 6
        color: root.hovered ? Theme.surfaceMuted : Theme.surface
        border.width: 1
        border.color: root.visualFocus ? Theme.accent : Theme.neutral200
    }

    delegate: ItemDelegate {
        id: entry
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: root.highlightedIndex === entry.index
        Accessible.name: root.textAt(entry.index)
        contentItem: Text {
            text: root.textAt(entry.index)
            textFormat: Text.PlainText
            font: root.font
            color: Theme.neutral900
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
