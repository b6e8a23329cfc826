import QtQuick
import Vesko.Act
import Vesko.Design

// The end of a plan card, by the plan's state: the cancelled line; the outcome row of a done
// plan; or, while pending, the calendar and tool hints, a connection prompt and the action row.
Column {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors

    spacing: 0

    VeskoText {
        objectName: "cancelledText"
        visible: root.card.bottom === "cancelled"
        topPadding: 12
        text: qsTr("Cancelled. Nothing was sent or saved.")
        font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
        color: root.colors.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item {
        visible: root.card.bottom === "done"
        width: root.width
        height: visible ? outcome.implicitHeight + 12 : 0

        ActFlowLayout {
            id: outcome
            objectName: "outcomeRow"
            y: 12
            maxWidth: root.width
            spacing: 8

            ActPlanStepMarker {
                done: true
                colors: root.colors
            }

            // At least as tall as the marker's line, its text centred in it; a label longer than
            // the row wraps.
            Item {
                id: doneLabelBox
                implicitWidth: doneLabel.implicitWidth
                implicitHeight: Math.max(18, doneLabel.implicitHeight)

                VeskoText {
                    id: doneLabel
                    objectName: "doneLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: doneLabelBox.width
                    wrapMode: Text.Wrap
                    text: root.card.doneLabel
                    font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
                    color: root.colors.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Repeater {
                model: root.card.doneLinks

                ActPlanTextLink {
                    required property var modelData
                    objectName: "outcomeLink"
                    title: modelData.title
                    showsIcon: modelData.showsIcon
                    colors: root.colors
                    onClicked: {
                        if (modelData.kind === "note")
                            root.card.openNote(modelData.target);
                        else
                            root.card.openLink(modelData.target);
                    }
                }
            }
        }
    }

    Column {
        objectName: "pendingPart"
        visible: root.card.bottom === "pending"
        width: root.width
        spacing: 0

        VeskoText {
            objectName: "calendarHint"
            visible: text !== ""
            width: root.width
            topPadding: 10
            text: root.card.calendarHint
            wrapMode: Text.Wrap
            font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
            color: root.colors.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        VeskoText {
            objectName: "toolHint"
            visible: text !== ""
            width: root.width
            topPadding: 10
            text: root.card.toolHint
            wrapMode: Text.Wrap
            font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
            color: root.colors.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            visible: root.card.statusSection !== "none"
            width: root.width
            height: visible ? statusSection.implicitHeight + 14 : 0

            ActFlowLayout {
                id: statusSection
                objectName: "statusSection"
                y: 14
                maxWidth: root.width
                spacing: 8

                Repeater {
                    model: root.card.statusButtons

                    ActPlanPromptButton {
                        required property var modelData
                        title: modelData.title
                        iconName: modelData.icon
                        primary: modelData.primary
                        busy: modelData.busy
                        enabled: modelData.enabled
                        colors: root.colors
                        Accessible.name: modelData.accessibleName
                        onClicked: root.card.startConnect(modelData.action, modelData.provider)
                    }
                }
            }
        }

        ActPlanActionRow {
            width: root.width
            topPadding: root.card.statusSection !== "none" ? 8 : 14
            card: root.card
            colors: root.colors
        }
    }
}
