import QtQuick
import Vesko.Act
import Vesko.Design

// One step of the plan: its marker, its label and, while it waits for the user on a pending plan,
// the "Needs your OK" badge.
Item {
    id: root

    required property string label
    required property bool done
    required property bool needsBadge
    required property ActPlanPalette colors

    implicitHeight: Math.max(18, stepLabel.implicitHeight) + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + (root.needsBadge ? ", " + qsTr("Needs your OK") : "")

    ActPlanStepMarker {
        objectName: "stepMarker"
        anchors.verticalCenter: parent.verticalCenter
        done: root.done
        colors: root.colors
    }

    VeskoText {
        id: stepLabel
        objectName: "stepLabel"
        x: 28
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - x - (badge.visible ? badge.width + 10 : 0)
        text: root.label
        wrapMode: Text.Wrap
        font: Theme.variableFont("Inter-Regular", 14.5, 400, 14.5)
        color: root.colors.valueInk
        Accessible.ignored: true
    }

    Rectangle {
        id: badge
        objectName: "stepBadge"
        visible: root.needsBadge
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: badgeText.implicitWidth + 16
        height: badgeText.implicitHeight + 4
        radius: height / 2
        color: root.colors.badgeFill

        VeskoText {
            id: badgeText
            anchors.centerIn: parent
            text: qsTr("Needs your OK")
            font: Theme.variableFont("Inter-Regular", 11, 600, 14)
            color: root.colors.warningText
            Accessible.ignored: true
        }
    }
}
