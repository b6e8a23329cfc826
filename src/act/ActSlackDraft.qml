import QtQuick
import Vesko.Act
import Vesko.Design

// Where a Slack message goes: a picker of channels and people while editing with the directory
// loaded, else a label (amber while unresolved; "· couldn’t load channels" after a failed load).
ActDraftField {
    id: root

    required property ActPlanCardModel card

    label: qsTr("To")

    ActPlanMenuPicker {
        objectName: "slackPicker"
        visible: root.card.slack.picks
        card: root.card
        colors: root.colors
        picker: "slack"
        current: root.card.slack.pickerLabel
        accessibleName: qsTr("Channel or person")
    }

    Row {
        objectName: "slackLabel"
        visible: !root.card.slack.picks
        spacing: 5

        readonly property color ink: root.card.slack.unresolved ? root.colors.warningText
                                                               : root.colors.valueInk

        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.card.slack.direct ? "userRound" : "hash"
            size: 12
            lineWidth: 2
            roundCaps: true
            color: parent.ink
        }

        VeskoText {
            objectName: "slackDestination"
            text: root.card.slack.label
            font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
            color: parent.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        VeskoText {
            objectName: "slackLoadFailed"
            visible: root.card.slack.loadFailed
            text: qsTr("\u00B7 couldn\u2019t load channels")
            font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
            color: root.colors.secondaryText
        }
    }
}
