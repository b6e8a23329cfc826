import QtQuick
import Vesko.Act
import Vesko.Design

// The rows of a calendar invitation: title, when (date, start time and duration while editing,
// in the event's own zone), guests (typed while the plan is pending) and where (video call or a
// place).
Column {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors

    spacing: 0

    ActDraftField {
        objectName: "titleRow"
        width: root.width
        label: qsTr("Title")
        colors: root.colors

        ActPlanTextField {
            objectName: "eventTitleField"
            visible: root.card.editing
            width: parent.width
            colors: root.colors
            text: root.card.invite.title
            Accessible.name: qsTr("Meeting title")
            onTextEdited: root.card.invite.title = text
        }

        VeskoText {
            objectName: "eventTitleText"
            visible: !root.card.editing
            width: parent.width
            text: root.card.invite.title
            wrapMode: Text.Wrap
            font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
            color: root.colors.valueInk
        }
    }

    ActDraftField {
        objectName: "whenRow"
        width: root.width
        label: qsTr("When")
        colors: root.colors

        Row {
            objectName: "whenPickers"
            visible: root.card.invite.picksWhen
            spacing: 8

            ActPlanDateField {
                objectName: "startDateField"
                colors: root.colors
                day: root.card.invite.startDay
                accessibleName: qsTr("Date")
                onPicked: (year, month, day) => root.card.invite.setStartDay(year, month, day)
            }

            ActPlanTimeField {
                objectName: "startTimeField"
                colors: root.colors
                time: root.card.invite.startTime
                accessibleName: qsTr("Start time")
                onPicked: (hour, minute) => root.card.invite.setStartTime(hour, minute)
            }

            ActPlanMenuPicker {
                objectName: "durationPicker"
                card: root.card
                colors: root.colors
                picker: "duration"
                current: root.card.invite.durationLabel
                accessibleName: qsTr("Duration")
            }
        }

        VeskoText {
            objectName: "whenText"
            visible: !root.card.invite.picksWhen
            width: parent.width
            text: root.card.invite.whenText
            wrapMode: Text.Wrap
            font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
            color: root.colors.valueInk
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    ActDraftField {
        objectName: "guestsRow"
        width: root.width
        label: qsTr("Guests")
        colors: root.colors

        ActPlanAddressField {
            width: parent.width
            card: root.card
            colors: root.colors
            placeholder: qsTr("Add guest emails")
            accessibleName: qsTr("Guests")
            readOnlyText: root.card.invite.guestsText
        }
    }

    ActDraftField {
        objectName: "whereRow"
        width: root.width
        label: qsTr("Where")
        colors: root.colors

        Column {
            visible: root.card.editing
            width: parent.width
            spacing: 6

            ActPlanCheckBox {
                objectName: "videoCallBox"
                colors: root.colors
                title: root.card.invite.videoLinkLabel
                checked: root.card.invite.videoCall
                onClicked: root.card.invite.videoCall = !root.card.invite.videoCall
            }

            ActPlanTextField {
                objectName: "locationField"
                visible: !root.card.invite.videoCall
                width: parent.width
                colors: root.colors
                text: root.card.invite.location
                placeholderText: qsTr("Add a place")
                Accessible.name: qsTr("Location")
                onTextEdited: root.card.invite.location = text
            }
        }

        Row {
            objectName: "whereText"
            visible: !root.card.editing
            spacing: 6

            VeskoIcon {
                visible: root.card.invite.whereKind === "video"
                anchors.verticalCenter: parent.verticalCenter
                name: "video"
                size: 13
                lineWidth: 2
                roundCaps: true
                color: root.colors.valueInk
            }

            VeskoText {
                objectName: "whereLabel"
                text: root.card.invite.whereKind === "location" ? root.card.invite.location
                    : root.card.invite.whereKind === "video" ? root.card.invite.videoLinkLabel
                    : qsTr("No location")
                font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
                color: root.colors.valueInk
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
