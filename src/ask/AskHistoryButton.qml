import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design

// Opens the saved chats: a capsule with the history icon and "History", the icon alone when
// compact.
HoverButton {
    id: root

    required property bool compact

    width: root.compact ? 30 : row.implicitWidth + 24
    height: 30
    radius: 15
    Accessible.name: qsTr("Chat history")

    HelpTip {
        helpText: qsTr("Chat history")
        shown: root.hovered
    }
    Rectangle {
        width: root.width
        height: 30
        radius: 15
        color: root.lit ? Theme.neutral100 : Theme.surface
        border.width: 1
        border.color: Theme.borderTint(0x000000, 0.08)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13.5
                height: 13.5
                name: "history"
                size: 13.5
                lineWidth: 2
                roundCaps: true
                color: Theme.neutral900
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.compact
                text: qsTr("History")
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
                color: Theme.neutral900
                Accessible.ignored: true
            }
        }
    }
}
