import QtQuick
import Vesko.Design

// One speed of the speed menu: the rate, "(Normal)" beside 1x, and a check mark on the speed in
// use.
HoverButton {
    id: root

    required property real rate
    required property string rateText
    required property bool isSelected

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 12
    activeFocusOnTab: true
    Accessible.role: Accessible.MenuItem
    Accessible.name: root.rateText
    Accessible.checkable: true
    Accessible.checked: root.isSelected
    Accessible.selected: root.isSelected

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        radius: 6
        color: root.isSelected ? Theme.neutral100 : root.hovered ? Theme.rowHover : Theme.token("clear")
        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    Item {
        id: content
        x: 8
        y: 6
        width: root.width - 16
        implicitWidth: texts.implicitWidth + 8 + 12
        implicitHeight: Math.max(texts.implicitHeight, 12)

        Row {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                objectName: "rateText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.rateText
                textFormat: Text.PlainText
                font: Theme.appFont(root.isSelected ? "Satoshi-Bold" : "Satoshi-Medium", 12)
                color: root.isSelected || root.hovered ? Theme.neutral900 : Theme.neutral700
                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }

            Text {
                objectName: "normalText"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.rate === 1
                text: qsTr("(Normal)")
                textFormat: Text.PlainText
                font: Theme.appFont("Satoshi-Regular", 10.5)
                color: Theme.neutral500
            }
        }

        VeskoIcon {
            objectName: "checkMark"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.isSelected
            name: "check"
            size: 12
            lineWidth: 2.5
            roundCaps: true
            color: Theme.neutral900
        }
    }
}
