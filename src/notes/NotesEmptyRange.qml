import QtQuick
import Vesko.Design

// The notes list when no note passes the filter, with a way back to every date.
Item {
    id: root

    required property bool showsShowAll

    signal showAll

    implicitHeight: column.implicitHeight + 48
    height: implicitHeight

    Column {
        id: column
        x: 12
        y: 24
        width: root.width - 24
        spacing: 6

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No notes found")
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Bold", 13)
            color: Theme.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("No recordings match the selected date range.")
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 11.5)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            width: parent.width
            height: showAll.height + 8
            visible: root.showsShowAll

            HoverButton {
                id: showAll
                objectName: "showAllButton"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                width: label.implicitWidth + 20
                height: label.implicitHeight + 10
                activeFocusOnTab: true
                onClicked: root.showAll()
                Accessible.name: qsTr("Show all")
                Keys.onSpacePressed: root.showAll()
                Keys.onReturnPressed: root.showAll()

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: showAll.hovered ? Theme.neutral100 : Theme.surface
                    border.width: 1
                    border.color: Theme.neutral300

                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: qsTr("Show all")
                    textFormat: Text.PlainText
                    font: Theme.systemFont(11, Theme.fontWeight(600))
                    color: Theme.ink
                }
            }
        }
    }
}
