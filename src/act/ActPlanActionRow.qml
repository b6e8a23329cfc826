import QtQuick
import Vesko.Act
import Vesko.Design

// Approve (titled by what it does), Edit / Done editing, Copy draft, and Cancel at the far end.
Item {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors
    property real topPadding: 14

    implicitHeight: 38 + root.topPadding

    Row {
        y: root.topPadding
        spacing: 8

        HoverButton {
            id: approve
            objectName: "approveButton"
            visible: root.card.showsApprove
            enabled: root.card.approveEnabled
            text: root.card.approveTitle
            implicitWidth: approveRow.implicitWidth + 32
            implicitHeight: 38
            radius: 12
            opacity: !root.card.approveEnabled ? 0.55 : approve.lit ? 0.88 : 1
            onClicked: root.card.approve()

            Behavior on opacity { ActEase {} }

            Rectangle {
                width: approve.width
                height: approve.height
                radius: 12
                color: root.colors.primaryFill
            }

            Row {
                id: approveRow
                x: 16
                height: approve.height
                spacing: 7

                VeskoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.card.approveIcon
                    size: 14
                    lineWidth: root.card.approveIcon === "luCheck" ? 2.4 : 2
                    roundCaps: true
                    color: root.colors.primaryText
                }

                VeskoText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.card.approveTitle
                    font: Theme.variableFont("Inter-Regular", 14, 600, 14)
                    color: root.colors.primaryText
                    Accessible.ignored: true
                }
            }
        }

        HoverButton {
            id: edit
            objectName: "editButton"
            text: root.card.editing ? qsTr("Done editing") : qsTr("Edit")
            implicitWidth: editRow.implicitWidth + 28
            implicitHeight: 38
            radius: 12
            onClicked: root.card.toggleEditing()

            Rectangle {
                width: edit.width
                height: edit.height
                radius: 12
                color: edit.lit ? root.colors.hoverFill : root.colors.surface
                Behavior on color { ActEase {} }
                border.width: 1
                border.color: root.colors.border
            }

            Row {
                id: editRow
                x: 14
                height: edit.height
                spacing: 7

                VeskoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "pencilLine"
                    size: 14
                    lineWidth: 2
                    roundCaps: true
                    color: root.colors.valueInk
                }

                VeskoText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: edit.text
                    font: Theme.variableFont("Inter-Regular", 14, 600, 14)
                    color: root.colors.valueInk
                    Accessible.ignored: true
                }
            }
        }

        HoverButton {
            id: copy
            objectName: "copyButton"
            text: qsTr("Copy draft")
            tooltipTitle: qsTr("Copy draft")
            implicitWidth: 38
            implicitHeight: 38
            radius: 12
            onClicked: root.card.copy()

            Rectangle {
                width: copy.width
                height: copy.height
                radius: 12
                color: copy.lit ? root.colors.hoverFill : root.colors.surface
                Behavior on color { ActEase {} }
                border.width: 1
                border.color: root.colors.border
            }

            VeskoIcon {
                anchors.centerIn: parent
                name: "luCopy"
                size: 14
                lineWidth: 2
                roundCaps: true
                color: root.colors.valueInk
            }
        }
    }

    HoverButton {
        id: cancel
        objectName: "cancelButton"
        anchors.right: parent.right
        y: root.topPadding
        text: qsTr("Cancel")
        implicitWidth: cancelRow.implicitWidth + 20
        implicitHeight: 38
        radius: 12
        onClicked: root.card.cancel()

        Row {
            id: cancelRow
            x: 10
            height: cancel.height
            spacing: 7

            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "luX"
                size: 14
                lineWidth: 2
                roundCaps: true
                color: cancel.lit ? root.colors.valueInk : root.colors.secondaryText
                Behavior on color { ActEase {} }
            }

            VeskoText {
                anchors.verticalCenter: parent.verticalCenter
                text: cancel.text
                font: Theme.variableFont("Inter-Regular", 14, 500, 14)
                color: cancel.lit ? root.colors.valueInk : root.colors.secondaryText
                Behavior on color { ActEase {} }
                Accessible.ignored: true
            }
        }
    }
}
