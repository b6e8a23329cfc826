import QtQuick
import Vesko.Design

// Where the plan card of a message goes. The card comes with the plans' own views, set as this
// loader's source; until then a plain card names the plan, so that a plan is never invisible.
Loader {
    id: root

    required property string messageId
    required property string planTitle
    required property string planState
    property real cardWidth: 540

    sourceComponent: Rectangle {
        width: root.cardWidth
        height: title.implicitHeight + 32
        radius: 22
        color: Theme.token("actCardSurface")
        border.width: 1
        border.color: Theme.token("actHairline")

        VeskoText {
            id: title
            x: 18
            y: 16
            width: parent.width - 36
            wrapMode: Text.Wrap
            text: root.planState === "cancelled" ? root.planTitle + qsTr(" · Cancelled") : root.planTitle
            font: Theme.variableFont("Inter-Regular", 14, 600, 14)
            color: Theme.neutral900
            Accessible.name: text
        }
    }
}
