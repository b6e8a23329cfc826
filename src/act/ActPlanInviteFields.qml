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
            text: root.card.eventTitle
            Accessible.name: qsTr("Meeting title")
            onTextEdited: root.card.eventTitle = text
        }

        VeskoText {
            objectName: "eventTitleText"
            visible: !root.card.editing
            width: parent.width
            text: root.card.eventTitle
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
            visible: root.card.picksWhen
            spacing: 8

            ActPlanDateField {
                objectName: "startDateField"
                colors: root.colors
                day: root.card.startDay
                accessibleName: qsTr("Date")
                onPicked: (year, month, day) => root.card.setStartDay(year, month, day)
            }

            ActPlanTimeField {
                objectName: "startTimeField"
                colors: root.colors
                time: root.card.startTime
                accessibleName: qsTr("Start time")
                onPicked: (hour, minute) => root.card.setStartTime(hour, minute)
            }

            ActPlanMenuPicker {
                objectName: "durationPicker"
                card: root.card
                colors: root.colors
                picker: "duration"
                current: root.card.durationLabel
                accessibleName: qsTr("Duration")
            }
        }

        VeskoText {
            objectName: "whenText"
            visible: !root.card.picksWhen
            width: parent.width
            text: root.card.whenText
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
            readOnlyText: root.card.guestsText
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
                title: root.card.videoLinkLabel
                checked: root.card.videoCall
                onClicked: root.card.videoCall = !root.card.videoCall
            }

            ActPlanTextField {
                objectName: "locationField"
                visible: !root.card.videoCall
                width: parent.width
                colors: root.colors
                text: root.card.location
                placeholderText: qsTr("Add a place")
                Accessible.name: qsTr("Location")
                onTextEdited: root.card.location = text
            }
        }

        Row {
            objectName: "whereText"
            visible: !root.card.editing
            spacing: 6

            VeskoIcon {
                visible: root.card.whereKind === "video"
                anchors.verticalCenter: parent.verticalCenter
                name: "video"
                size: 13
                lineWidth: 2
                roundCaps: true
                color: root.colors.valueInk
            }

            VeskoText {
                objectName: "whereLabel"
                text: root.card.whereKind === "location" ? root.card.location
                    : root.card.whereKind === "video" ? root.card.videoLinkLabel
                    : qsTr("No location")
                font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
                color: root.colors.valueInk
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
